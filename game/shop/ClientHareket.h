#pragma once
// One customer's walk through the shop. On start it claims a free shoe on the shelves; it
// walks in along the spawner's path points 0 to 4, goes to the shelf that holds its shoe,
// reserves the first free cash desk there and takes the shoe, goes by way of the queue point
// to its desk, pays in a five-second sequence that boxes the shoe and asks the desk's money
// pile for one more bundle, walks the path back out and is removed at the exit (path point
// 5) with the boxed shoe.
//
// Every step is set off by the customer's volume entering the trigger volume of a known
// scene object, recognised by identity. The navigation agent is given the current target
// `_point` on every frame tick while the game runs.
//
// A customer pays once, and only the desk it holds sends it on or takes its payment. One that
// finds no free shoe when it starts claims nothing and walks straight to the exit.

#include <string_view>
#include <vector>

#include "engine/animator.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/navigation/nav_agent.h"
#include "engine/physics/body.h"
#include "engine/sequence.h"
#include "game/core/AnimatorFlags.h"
#include "game/core/CachedComponent.h"

namespace game {

class ClientAI;
class siraDoluluk;

class ClientHareket : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "ClientHareket";

  /// Walks the customer; switched off while it waits at its shelf for a desk. Set in the
  /// template.
  engine::Ref<engine::NavAgent> _agent;
  /// The current target, sent to the agent on every frame tick.
  engine::Ref<engine::Object> _point;
  /// The carry point on the customer's body; the claimed shoe becomes its child. Set in the
  /// template.
  engine::Ref<engine::Object> _stackNoktasi;
  bool magazada = false;
  bool sirada = false;
  bool kasada = false;
  bool paraOdendi = false;
  bool geriDondu = false;
  engine::Ref<engine::Object> Kapi;
  /// Asks the next frame tick to head for the queue point.
  bool _kasayaGit = false;
  /// The free shoes found at start; only the claimed entry is used later.
  std::vector<engine::Ref<engine::Object>> _gidilecekAyakkabilar;
  /// Path number, set to 0 by the spawner; the journey always follows its first path.
  int _gidecegiYol = 0;
  /// The spawner, found by its tag "ClientAI" when the customer is created.
  engine::Ref<ClientAI> _aiHareketKontrol;
  /// Index of the claimed shoe in `_gidilecekAyakkabilar`.
  int _gidilecekAyakkabiNumber = 0;
  /// The claimed shoe item; null for a customer that found none.
  engine::Ref<engine::Object> _alinacakAyakkabiObjesi;
  /// Index of the reserved desk point in the spawner's `KasaPointleri`; 0 until one is held.
  int _kasaNumber = 0;
  bool _reyonaGeldi = false;
  /// On the way out: path points are walked in reverse.
  bool _donuyor = false;
  /// Waiting at the shelf for a free desk; the search runs on every frame tick.
  bool _kasaAriyor = false;
  /// The customer's animation flags. Set in the template.
  engine::Ref<engine::Animator> _ClientAnim;
  /// Carry-animation switch: while set, sideways motion counts too and the carry flags are
  /// used. Cleared at start.
  bool AnimIcin = false;
  engine::Ref<engine::Animator> _kasiyer1;
  engine::Ref<engine::Animator> _kasiyer2;
  engine::Ref<engine::Object> _moneyGrubu1;
  engine::Ref<engine::Object> _moneyGrubu2;

  template <class V>
  void fields(V& v) {
    v("_agent", _agent);
    v("_point", _point);
    v("_stackNoktasi", _stackNoktasi);
    v("magazada", magazada);
    v("sirada", sirada);
    v("kasada", kasada);
    v("paraOdendi", paraOdendi);
    v("geriDondu", geriDondu);
    v("Kapi", Kapi);
    v("_kasayaGit", _kasayaGit);
    v("_gidilecekAyakkabilar", _gidilecekAyakkabilar);
    v("_gidecegiYol", _gidecegiYol);
    v("_aiHareketKontrol", _aiHareketKontrol);
    v("_gidilecekAyakkabiNumber", _gidilecekAyakkabiNumber);
    v("_alinacakAyakkabiObjesi", _alinacakAyakkabiObjesi);
    v("_kasaNumber", _kasaNumber);
    v("_reyonaGeldi", _reyonaGeldi);
    v("_donuyor", _donuyor);
    v("_kasaAriyor", _kasaAriyor);
    v("_ClientAnim", _ClientAnim);
    v("AnimIcin", AnimIcin);
    v("_kasiyer1", _kasiyer1);
    v("_kasiyer2", _kasiyer2);
    v("_moneyGrubu1", _moneyGrubu1);
    v("_moneyGrubu2", _moneyGrubu2);
  }

  /// True from the desk search that reserved desk `_kasaNumber` until the payment frees it.
  bool holdsDesk() const { return holdsDesk_; }
  /// True once this customer's payment sequence has started.
  bool hasPaid() const { return paymentStarted_; }
  /// True for a customer that found no free shoe and only walks out.
  bool leavesEmptyHanded() const { return leavesEmptyHanded_; }

  /// Finds the spawner by its tag.
  void onCreate() override;
  /// Claims a free shoe, heads for path point 0 and copies the desks' cashiers and piles.
  void onStart() override;
  /// While the game runs: renews the destination, takes up a queue request, searches for a
  /// desk while waiting, and sets the walking flags from the body's velocity.
  void onFrame() override;
  /// The journey's steps, by the path point, shelf, queue point or desk entered.
  void onTriggerEnter(engine::Object& other) override;

 private:
  void SetDestination(const engine::Object& point);
  void AyakkabiYeriEkle();
  void AyakkabiDoldur();
  void KasaBul();
  engine::Sequence Kasadayiz();
  void Kolile();

  /// The occupancy flag of desk point `k` (the spawner's `KasaPointleri` entry `desk`).
  siraDoluluk* occupancyOf(int k, const engine::Object& desk);
  engine::Object* pathPoint(int index) const;
  engine::Object* queuePoint() const;
  engine::Object* deskPoint(int k) const;
  engine::Object* deskSpot(int k, int spot) const;
  engine::Animator* cashier(int k) const;
  engine::Object* moneyPile(int k) const;
  /// Child 0 of the container of the claimed shoe's slot: the shelf's input area while the
  /// shoe stands there, a part of this customer once the shoe is carried.
  engine::Object* shelfInputArea() const;
  // The walking flags of `_ClientAnim`, set on every frame tick.
  enum Flag : std::size_t { kWalking, kRun, kCarryIdle, kCarryRun, kCarryWalk };
  void setFlag(Flag flag, bool value) const;
  void applyWalkingFlags() const;

  engine::Ref<engine::Body> body_;
  mutable AnimatorFlags<5> flags_{{"walking", "run", "carryidle", "carryrun", "carrywalk"}};
  // By desk index; the search for a free desk reads them on every frame tick while waiting.
  std::vector<CachedComponent<siraDoluluk>> deskOccupancy_;
  bool leavesEmptyHanded_ = false;
  bool holdsDesk_ = false;
  bool paymentStarted_ = false;
};

}  // namespace game
