#pragma once
// A truck zone scene for the truck tests: the "Kamyoncu" zone with its labels, a truck whose
// "runforward" clip drives it away and back until its unload trigger enters the zone, the
// stacking points, a player volume and money tokens that jump into the zone. Every report
// comes from real physics. One frame of kStep is one physics step.

#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/volume.h"
#include "engine/store.h"
#include "engine/tween.h"
#include "engine/ui/text.h"
#include "game/core/keys.h"
#include "game/production/KamyonTetikleme.h"

namespace game::kamyon_test {

inline constexpr float kStep = 0.02f;
inline const engine::Vec3 kZoneAt{0, 0, 0};
inline const engine::Vec3 kTruckParked{20, 0, 0};
inline const engine::Vec3 kStackStartAt{0, 3, -5};
inline const engine::Vec3 kPlayerAway{0, 0, -40};
inline const engine::Vec3 kTokenStart{0, 0, -10};
inline constexpr int kPoints = 48;

inline engine::Volume& addBox(engine::Object& object, const engine::Vec3& size, bool isTrigger) {
  auto& volume = object.addComponent<engine::Volume>();
  volume.setSize(size);
  volume.setTrigger(isTrigger);
  return volume;
}

/// One truck zone in `world`: truck number 2 priced 100 until a test changes the fields
/// before the first frame.
struct TruckScene {
  engine::World& world;
  engine::Object& zoneObject = at("Kamyoncu", kZoneAt);
  KamyonTetikleme& zone = zoneObject.addComponent<KamyonTetikleme>();
  engine::Text& priceLabel = label("PriceLabel", "$?");
  engine::Text& buyLabel = label("BuyLabel", "BUY");
  engine::Object& truck = at("Truck", kTruckParked);
  engine::Animator& animator = truck.addComponent<engine::Animator>();
  engine::Object& unloadTrigger = world.createObject("UnloadTrigger", &truck);
  engine::Object& motionPoint = at("MotionPoint", {10, 0, 0});
  engine::Object& fullSign = at("FullSign", {0, 4, 0});
  engine::Object& stackStart = at("StackStart", kStackStartAt);
  engine::Object& stack = at("Stack", {0, 0, -12});
  engine::Object& hideTemplate = makeHideTemplate();
  std::vector<engine::Object*> points;
  engine::Object& player = makePlayer();

  explicit TruckScene(engine::World& w, int pointCount = kPoints) : world(w) {
    addBox(zoneObject, {4, 2, 4}, true);
    addBox(unloadTrigger, {1, 1, 1}, true);
    // The drive: out to x = 30, then back until the truck stands on the zone.
    auto& drive = world.createObject("Drive", &truck).addComponent<engine::AnimClip>();
    drive.flag = "runforward";
    drive.times = {0.0f, 0.5f, 1.0f};
    drive.positions = {kTruckParked, {30, 0, 0}, kZoneAt};
    motionPoint.setActive(false);
    fullSign.setActive(false);
    // A turned stack parent tells world angles from local ones.
    stack.setEulerAngles({0, 90, 0});
    for (int i = 0; i < pointCount; ++i) {
      engine::Object& point = world.createObject("Point" + std::to_string(i), &stack);
      point.setLocalPosition({static_cast<float>(i % 8), 0, static_cast<float>(i / 8)});
      points.push_back(&point);
      zone._stackNoktalari.emplace_back(point);
    }
    zone._kamyonNo = 2;
    zone._bedelTextDegeri = 100;
    zone._kareAlanBedel = priceLabel;
    zone._buyText = buyLabel;
    zone._kamyonObj = truck;
    zone._tasinanObj = hideTemplate;
    zone._hareketNoktasi = motionPoint;
    zone._yukIndırmeColliderObj = unloadTrigger;
    zone._StacklemeBaslangici = stackStart;
    zone._fullObjesi = fullSign;
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame(world.fixedDeltaTime());
  }
  void run(float seconds) { frames(static_cast<int>(seconds / world.fixedDeltaTime() + 0.5f)); }
  /// Runs frames until `done()` holds; returns how many it took, or -1 after `limit`.
  template <class F>
  int runUntil(F done, int limit = 1000) {
    for (int i = 1; i <= limit; ++i) {
      world.frame(world.fixedDeltaTime());
      if (done()) return i;
    }
    return -1;
  }

  engine::Store& store() { return world.store(); }
  int storedPrice() { return store().getInt(keys::truckPrice(zone._kamyonNo)); }
  int money() { return store().getInt(keys::kMoney); }
  bool runForward() const { return animator.getBool("runforward"); }

  void stepIn() { player.setPosition(kZoneAt); }
  void stepOut() { player.setPosition(kPlayerAway); }
  /// A money token that jumps from outside into the zone in 0.2 s, as a thrown one does.
  engine::Ref<engine::Object> throwToken() {
    engine::Object& token = at("Token", kTokenStart);
    token.setTag("BedelOdemeMoney");
    addBox(token, {0.2f, 0.2f, 0.2f}, false);
    world.tweens().jump(token, kZoneAt, 2.0f, 1, 0.2f);
    return token;
  }
  /// Puts an item on each of the first `n` stacking points.
  void occupy(int n) {
    for (int i = 0; i < n; ++i) world.createObject("Placed", points[i]);
  }
  int occupied() const {
    int n = 0;
    for (const engine::Object* p : points) n += p->childCount() == 1 ? 1 : 0;
    return n;
  }
  /// Runs until the truck's unload trigger has reached the zone.
  int runUntilArrival() {
    return runUntil([this] { return zone._transfereBasla; });
  }

 private:
  engine::Object& at(std::string name, const engine::Vec3& p) {
    engine::Object& o = world.createObject(std::move(name));
    o.setPosition(p);
    return o;
  }
  engine::Text& label(std::string name, std::string_view text) {
    auto& t = world.createObject(std::move(name)).addComponent<engine::Text>();
    t.setText(text);
    return t;
  }
  engine::Object& makeHideTemplate() {
    engine::Object& hide = world.createObject("Hide");
    hide.setTag("toplanabilirler");
    world.createObject("kind1", &hide);
    world.markTemplate(hide);
    return hide;
  }
  engine::Object& makePlayer() {
    engine::Object& p = at("Character", kPlayerAway);
    p.setTag("Player");
    addBox(p, {1, 2, 1}, true);
    return p;
  }
};

}  // namespace game::kamyon_test
