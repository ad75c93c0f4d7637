/*
 * Scans the world's objects once in the constructor, keeps handles to the places found, and
 * answers later questions by resolving those handles again. A handle that resolves to null is
 * skipped, so a vanished place just lowers a count or shortens a list. Item questions go through
 * the bag, whose templates give an item's kind and whose lists hold what is carried, so without a
 * bag they give 0. leadsToSale follows the links between areas and machines that the constructor
 * worked out. Zone questions share triggerOf: a zone without an enabled trigger counts as not
 * shown or not open. Only centerOf keeps a result between calls.
 */
#include "app/bot/bot_view.h"

#include <charconv>
#include <cmath>

#include "game/carry/ItemKinds.h"
#include "game/carry/KindLists.h"
#include "game/core/GameController.h"
#include "game/core/UIController.h"
#include "game/core/keys.h"
#include "game/economy/moneyGrubuKontrolu.h"
#include "game/production/PresinCalismasi.h"

namespace app {
namespace {

// Scales this small (an item popping in from nothing) make the inverse transform useless.
constexpr float kTinyScale = 1e-4f;

bool shown(const engine::Component& zone) {
  return zone.isActiveAndEnabled() && BotView::triggerOf(zone.object()) != nullptr;
}

std::optional<int> priceOf(const engine::Ref<engine::Text>& label) {
  const engine::Text* text = label.get();
  if (text == nullptr) return std::nullopt;
  return priceOnLabel(text->text());
}

}  // namespace

// The whole rest of the text must be digits: "$250" gives 250, while "$2.5" stops at the dot and
// "$1,000" at the comma, so both give none. A lone "$" is too short, and a number too large for
// int is reported by from_chars as an error and gives none as well.
std::optional<int> priceOnLabel(std::string_view text) {
  if (text.size() < 2 || text.front() != '$') return std::nullopt;
  int value = 0;
  const char* first = text.data() + 1;
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last) return std::nullopt;
  return value;
}

// Without a tagged player the handles stay empty and reach_ keeps its default of 0.5, but the
// places are still collected.
BotView::BotView(engine::World& world) : world_(world) {
  if (engine::Object* player = world.findWithTag("Player")) {
    player_ = player->ref();
    bag_ = player->getComponent<game::ObjeToplamaPlayer>();
    if (const engine::Volume* trigger = triggerOf(*player)) {
      const engine::Vec3 scale = glm::abs(player->lossyScale());
      // A box reaches as far as its narrower side, so a 1 by 2 trigger at scale 1 gives a reach of
      // 0.5. For other shapes size().x is taken as the diameter, as in footprintDistance. The
      // scale is made absolute because a mirrored object has a negative one.
      const float across = trigger->shape() == engine::Shape::Box
                               ? std::min(trigger->size().x * scale.x, trigger->size().z * scale.z)
                               : trigger->size().x * scale.x;
      reach_ = across * 0.5f;
    }
  }
  // Plain pointers serve only while the constructor runs; what outlives it is stored as handles in
  // feeds_.
  std::vector<game::PresinCalismasi*> machines;
  world.forEachObject([&](engine::Object& o) {
    if (o.isTemplate()) return;
    if (auto* area = o.getComponent<game::MakineGirisStackAlanlariKontrol>())
      areas_.emplace_back(area);
    if (auto* truck = o.getComponent<game::KamyonTetikleme>()) {
      trucks_.emplace_back(truck);
      // The spots are copied here, so a later change to the truck's own list would show in
      // waitingAt but not in forEachWaitingItem.
      spots_.insert(spots_.end(), truck->_stackNoktalari.begin(), truck->_stackNoktalari.end());
    }
    if (auto* press = o.getComponent<game::PresinCalismasi>()) {
      machines.push_back(press);
      spots_.insert(spots_.end(), press->_cikisSirasi.begin(), press->_cikisSirasi.end());
    }
    if (auto* zone = o.getComponent<game::BedelOdemeScrit>()) genericZones_.emplace_back(zone);
    if (auto* zone = o.getComponent<game::ReyonKontrol>()) shelfZones_.emplace_back(zone);
    if (o.getComponent<game::moneyGrubuKontrolu>() != nullptr) {
      for (engine::Object* bundle : o.children()) {
        // Bundles hidden now are kept too, since forEachBundle checks on each call which are
        // shown. Only direct children with the tag count.
        if (bundle->compareTag("money")) bundles_.emplace_back(bundle);
      }
    }
  });
  // Which machine takes each area's items: the one whose input rows are the area's slots.
  for (const auto& area : areas_) {
    // The slots of an area are its siblings under one container, so a machine belongs to the area
    // when the first slot of either input row has that same parent. If several machines match, the
    // last one found wins. With no match the machine stays null, which leadsToSale reads as a
    // shelf.
    const engine::Object* container = area->object().parent();
    Feed feed{area, nullptr};
    for (game::PresinCalismasi* press : machines) {
      for (const auto* row : {&press->_girisSirasi, &press->_girisSirasi2}) {
        if (!row->empty() && (*row)[0] && (*row)[0]->parent() == container) feed.machine = press;
      }
    }
    feeds_.push_back(feed);
  }
}

// Gives the origin when the player is gone, which looks like a real position, so ask hasPlayer()
// first where the difference matters.
engine::Vec3 BotView::playerPosition() const {
  const engine::Object* p = player_.get();
  return p != nullptr ? p->position() : engine::Vec3(0.0f);
}

bool BotView::gameRunning() const { return game::GameController::running(world_); }

bool BotView::heldStill() const {
  const game::GameController* game = game::GameController::instance(world_);
  return game != nullptr && game->_kameraHareketli;
}

engine::Button* BotView::startPanelButton() const {
  const game::UIController* ui = game::UIController::instance(world_);
  const engine::Object* panel = ui != nullptr ? ui->TapToStartPanel.get() : nullptr;
  if (panel == nullptr) return nullptr;
  auto* button = panel->getComponentInChildren<engine::Button>();
  // The operation is compared so that a button doing something else is never returned as the start
  // button. Only the one button found under the panel is looked at.
  return button != nullptr && button->operation == "TapToStartButtonClick" ? button : nullptr;
}

int BotView::storedMoney() const { return world_.store().getInt(game::keys::kMoney); }

int BotView::freeBagSlots() const {
  const game::ObjeToplamaPlayer* bag = bag_.get();
  if (bag == nullptr) return 0;
  int free = 0;
  for (const engine::Ref<engine::Object>& slot : bag->_playerStackAlanlari) {
    if (slot && slot->childCount() == 0) ++free;
  }
  return free;
}

const std::vector<engine::Ref<engine::Object>>* BotView::kindList(int kind) const {
  const game::ObjeToplamaPlayer* bag = bag_.get();
  if (bag == nullptr || !game::isItemKind(kind)) return nullptr;
  // Kinds count from 1 and the lists from 0: kind 1 reads entry 0 and kind 14 entry 13. The
  // isItemKind test above must come first, since kind 0 would wrap to a huge index.
  return game::kindListsOf(*bag)[static_cast<std::size_t>(kind - 1)];
}

int BotView::carried(int kind) const {
  const auto* list = kindList(kind);
  return list != nullptr ? static_cast<int>(list->size()) : 0;
}

int BotView::carriedTotal() const {
  int total = 0;
  for (int kind = 1; kind <= game::kItemKindCount; ++kind) total += carried(kind);
  return total;
}

int BotView::kindOf(const engine::Object& item) const {
  const game::ObjeToplamaPlayer* bag = bag_.get();
  if (bag == nullptr) return 0;
  // Adding 1 turns a template's place in the list into a kind number, so the first template is
  // kind 1. The 0 for "no kind" relies on the helper giving -1 when nothing matches.
  return game::kindTemplateIndex(bag->_stacklenebilirObjeler, item) + 1;
}

bool BotView::collectable(const engine::Object& item) {
  return item.compareTag(game::kTagToplanabilirler) && item.activeInHierarchy();
}

bool BotView::areaOpen(const engine::Object& area) {
  const auto* component = area.getComponent<game::MakineGirisStackAlanlariKontrol>();
  return component != nullptr && isOpen(*component);
}

int BotView::freeSlots(const engine::Object& area) {
  const auto* component = area.getComponent<game::MakineGirisStackAlanlariKontrol>();
  return component != nullptr ? freeSlots(*component) : 0;
}

// The parent is required because freeSlots counts the children of the area's container; an area
// without one has no slots to fill.
bool BotView::isOpen(const game::MakineGirisStackAlanlariKontrol& area) {
  return area.isActiveAndEnabled() && triggerOf(area.object()) != nullptr &&
         area.object().parent() != nullptr;
}

int BotView::freeSlots(const game::MakineGirisStackAlanlariKontrol& area) {
  const engine::Object* container = area.object().parent();
  if (container == nullptr) return 0;
  int free = 0;
  // The container's first two children are passed over and the rest are taken as slots, so the
  // child order in the scene matters. With five children of which the third and fifth are empty,
  // the result is 2.
  for (std::size_t i = 2; i < container->childCount(); ++i) {
    if (container->child(i)->childCount() == 0) ++free;
  }
  return free;
}

bool BotView::leadsToSale(int kind) const { return leadsToSale(kind, 0); }

// Walks from an area to its machine, then asks the same about the machine's product. The depth
// limit also ends the walk when products lead back to an earlier kind: depths 0 to 3 are searched
// and depth 4 gives false. Free room is not considered, so a full area still counts as a way to a
// sale.
bool BotView::leadsToSale(int kind, int depth) const {
  // Raw, processed, shoe: no chain is longer than three steps.
  if (!game::isItemKind(kind) || depth > 3) return false;
  for (const Feed& feed : feeds_) {
    const game::MakineGirisStackAlanlariKontrol* area = feed.area.get();
    if (area == nullptr || area->_stacklenecekObjeNumarasi != kind || !isOpen(*area)) continue;
    const game::PresinCalismasi* machine = feed.machine.get();
    // An area with no machine behind it is a shelf, the end of a chain.
    if (machine == nullptr) return true;
    // A machine that is off or has no product closes this way only; another area for the same kind
    // may still lead on.
    if (!machine->isActiveAndEnabled() || !machine->_degisekObje1) continue;
    if (leadsToSale(kindOf(*machine->_degisekObje1), depth + 1)) return true;
  }
  return false;
}

int BotView::room(int kind) const {
  int free = 0;
  for (const auto& ref : areas_) {
    const game::MakineGirisStackAlanlariKontrol* area = ref.get();
    if (area != nullptr && area->_stacklenecekObjeNumarasi == kind && isOpen(*area)) {
      free += freeSlots(*area);
    }
  }
  return free;
}

// Looks at the first child only, so a spot counts as holding one item at most. An item already
// marked for destruction can still hang under the spot and is treated as gone.
engine::Object* BotView::waitingItemAt(const engine::Object* spot) {
  if (spot == nullptr || spot->childCount() == 0) return nullptr;
  engine::Object* item = spot->child(0);
  if (!item->compareTag(game::kTagToplanabilirler) || !item->activeInHierarchy() ||
      item->destroyPending()) {
    return nullptr;
  }
  return item;
}

std::optional<TruckView> BotView::truck(const engine::Object& zone) {
  const auto* truck = zone.getComponent<game::KamyonTetikleme>();
  if (truck == nullptr) return std::nullopt;
  // The values are matched to TruckView's members by position, and the last five are all flags, so
  // reordering the struct without this list would swap them with no error.
  return TruckView{&truck->object(),       truck->_kamyonNo, shown(*truck),    truck->_gitti,
                   truck->_transfereBasla, truck->_doluluk,  truck->_paraAktar};
}

void BotView::trucks(std::vector<TruckView>& out) const {
  out.clear();
  for (const auto& ref : trucks_) {
    // The optional can be dereferenced because the object comes from a live truck component.
    // Trucks not on the floor are listed too, with shown set to false.
    if (const game::KamyonTetikleme* truck = ref.get())
      out.push_back(*BotView::truck(truck->object()));
  }
}

int BotView::waitingAt(const engine::Object& zone) const {
  const auto* truck = zone.getComponent<game::KamyonTetikleme>();
  if (truck == nullptr) return 0;
  int waiting = 0;
  for (const engine::Ref<engine::Object>& spot : truck->_stackNoktalari) {
    if (waitingItemAt(spot.get()) != nullptr) ++waiting;
  }
  return waiting;
}

int BotView::kindCarriedBy(const engine::Object& zone) const {
  const auto* truck = zone.getComponent<game::KamyonTetikleme>();
  const engine::Object* carriedTemplate = truck != nullptr ? truck->_tasinanObj.get() : nullptr;
  return carriedTemplate != nullptr ? kindOf(*carriedTemplate) : 0;
}

// Lists generic zones first, then shelves, then trucks. A zone whose label holds no readable price
// is left out, even though it is on the floor.
void BotView::payZones(std::vector<PayZoneView>& out) const {
  out.clear();
  for (const auto& ref : genericZones_) {
    const game::BedelOdemeScrit* zone = ref.get();
    if (zone == nullptr || !shown(*zone)) continue;
    if (const auto price = priceOf(zone->_bedelAlaniTexti)) {
      out.push_back({&zone->object(), PayZoneKind::Generic, *price});
    }
  }
  for (const auto& ref : shelfZones_) {
    const game::ReyonKontrol* zone = ref.get();
    if (zone == nullptr || !shown(*zone)) continue;
    if (const auto price = priceOf(zone->_reyonBedelText)) {
      out.push_back({&zone->object(), PayZoneKind::Shelf, *price});
    }
  }
  for (const auto& ref : trucks_) {
    const game::KamyonTetikleme* truck = ref.get();
    // Truck 1 is free: stepping in starts it, nothing is paid.
    if (truck == nullptr || truck->_kamyonNo == 1 || !shown(*truck)) continue;
    if (const auto price = priceOf(truck->_kareAlanBedel)) {
      out.push_back({&truck->object(), PayZoneKind::Truck, *price});
    }
  }
}

const engine::Volume* BotView::triggerOf(const engine::Object& object) {
  for (const auto& component : object.components()) {
    // The cast accepts every class derived from Volume. A disabled trigger is passed over, so a
    // later enabled one can still be found.
    const auto* volume = dynamic_cast<const engine::Volume*>(component.get());
    if (volume != nullptr && volume->isTrigger() && volume->enabled()) return volume;
  }
  return nullptr;
}

engine::Vec3 BotView::centerOf(const engine::Object& object) {
  // An unchanged world version promises the same world transform, bit for bit; the volume's
  // centre is compared too, since it may be set without the object moving.
  const engine::Volume* volume = triggerOf(object);
  const std::uint32_t version = object.worldVersion();
  CenterSeen& seen = centerSeen_;
  // The handle guards against a new object at the address of a destroyed one. The remembered
  // volume pointer is only compared, never followed, so it may outlive its volume.
  if (seen.object.get() != &object || seen.volume != volume || seen.version != version ||
      (volume != nullptr && !engine::sameBits(seen.volumeCenter, volume->center()))) {
    seen.object =
        engine::Ref<engine::Object>::fromSlot(object.handleSlot(), object.handleSlot()->generation);
    seen.volume = volume;
    seen.volumeCenter = volume != nullptr ? volume->center() : engine::Vec3(0.0f);
    seen.version = version;
    seen.center = volume != nullptr ? object.transformPoint(volume->center()) : object.position();
  }
  return seen.center;
}

// Measures in the object's own axes, then scales each axis back to world units, so a turned zone
// is handled like a straight one. Height is ignored.
float BotView::footprintDistance(const engine::Object& object, const engine::Vec3& point) {
  const engine::Volume* volume = triggerOf(object);
  const engine::Vec3 scale = glm::abs(object.lossyScale());
  if (volume == nullptr || scale.x < kTinyScale || scale.y < kTinyScale || scale.z < kTinyScale) {
    return engine::flatDistance(object.position(), point);
  }
  const engine::Vec3 local = object.inverseTransformPoint(point) - volume->center();
  if (volume->shape() != engine::Shape::Box) {
    const float radius = volume->size().x * 0.5f * scale.x;
    return glm::length(engine::Vec2(local.x * scale.x, local.z * scale.z)) - radius;
  }
  const engine::Vec3 half = volume->size() * 0.5f;
  const float dx = (std::abs(local.x) - half.x) * scale.x;
  const float dz = (std::abs(local.z) - half.z) * scale.z;
  // Inside, both values are negative and the larger belongs to the nearest edge: in a 4 by 2 box
  // at scale 1, the local point (1.5, 0) gives -0.5 and -1, so the result is -0.5.
  if (dx <= 0.0f && dz <= 0.0f) return std::max(dx, dz);
  // An axis on which the point lies within the box adds nothing. For the same box, (5, 5) is 3 and
  // 4 past the edges, which gives 5, and (5, 0) gives 3.
  return glm::length(engine::Vec2(std::max(dx, 0.0f), std::max(dz, 0.0f)));
}

}  // namespace app
