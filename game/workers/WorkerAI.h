#pragma once
// A worker's routine: it walks the navmesh to a collection point that holds items an active
// input area needs, gathers them with its bag (WorkerEsyaToplama on the same object), walks to
// the input area that takes the kind it carries and hands them over there.
//
// Every physics tick renews the destination `_setPoint` (while the game runs) and, unless a
// task is assigned, chooses anew: a delivery while the bag holds something (or during the
// worker's first second), a fetch otherwise. The trigger reports of the places it reaches
// switch its navigation agent off and on and end the current task, but only while the worker
// stands within 1 unit of `_setPoint`.
//
// Both lists are indexed by item kind number: `_ihtiyacNoktalari[k]` is the area container
// (child 0 bears the input area, children from 2 on are delivery slots) that receives kind k,
// `_toplamaNoktalari[k]` the collection point (its children are slots) where kind k waits.
// Entries the routine would index but that are missing or null are treated as unusable and
// passed by, as are need points without ancestors two and four levels up or without an input
// area on child 0.

#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/navigation/nav_agent.h"
#include "game/core/CachedComponent.h"
#include "game/core/TreeScan.h"
#include "game/production/MakineGirisStackAlanlariKontrol.h"

namespace game {

class WorkerEsyaToplama;

class WorkerAI : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "WorkerAI";

  /// Need points by kind: the area container to which this worker delivers that kind. The
  /// fetch search looks at entries from index 2 on.
  std::vector<engine::Ref<engine::Object>> _ihtiyacNoktalari;
  /// Collection points by kind: where items of that kind wait, in the point's child slots.
  std::vector<engine::Ref<engine::Object>> _toplamaNoktalari;
  /// Kinds this worker fetches, in order of preference; only `_urunTipi1` is delivered.
  int _urunTipi1 = 0;
  int _urunTipi2 = 0;
  int _urunTipi3 = 0;
  int _urunTipi4 = 0;
  /// Receives the destination on every tick while the game runs.
  engine::Ref<engine::NavAgent> _agent;
  /// The current destination.
  engine::Ref<engine::Object> _setPoint;
  /// The first destination.
  engine::Ref<engine::Object> _spawnPoint;
  /// Need counter of the fetch search; back to 0 after every fetch assignment.
  int _ihtiyacSayac = 0;
  /// While set, the tick makes no new choice.
  bool _gorevAtandı = false;
  /// True while the bag holds an item, and during the worker's first second.
  bool _cantaDoluMu = false;
  /// Seconds since the worker was created, summed over its physics ticks.
  float _cantaSayac = 0.0f;

  template <class V>
  void fields(V& v) {
    v("_ihtiyacNoktalari", _ihtiyacNoktalari);
    v("_toplamaNoktalari", _toplamaNoktalari);
    v("_urunTipi1", _urunTipi1);
    v("_urunTipi2", _urunTipi2);
    v("_urunTipi3", _urunTipi3);
    v("_urunTipi4", _urunTipi4);
    v("_agent", _agent);
    v("_setPoint", _setPoint);
    v("_spawnPoint", _spawnPoint);
    v("_ihtiyacSayac", _ihtiyacSayac);
    v("_gorevAtandı", _gorevAtandı);
    v("_cantaDoluMu", _cantaDoluMu);
    v("_cantaSayac", _cantaSayac);
  }

  /// Gives `_agent` the world position of `point` as its destination; no effect while the
  /// agent is off or missing.
  void SetDestination(const engine::Object& point);

  /// Created: the worker's clock starts at 0.
  void onCreate() override;
  /// Before the first tick: no task, need counter 0, heading for `_spawnPoint`.
  void onStart() override;
  /// Renews the destination, updates the bag flag, logs the three state lines, then makes
  /// the delivery choice or runs the fetch search unless a task is assigned.
  void onPhysics() override;
  /// Near `_setPoint`, stepping into a stack area or an input area stops the agent.
  void onTriggerEnter(engine::Object& other) override;
  /// Near `_setPoint`: at a stack area pulls its stocked slots in and ends the task; at an
  /// input area ends the task.
  void onTriggerStay(engine::Object& other) override;
  /// Near `_setPoint`, leaving a stack area or an input area starts the agent again.
  void onTriggerExit(engine::Object& other) override;

 private:
  /// The bag on this object, looked up once it exists.
  WorkerEsyaToplama* bag();
  /// Switches the navigation agent on this object on or off.
  void switchAgent(bool on);
  /// Within 1 unit (3D) of `_setPoint`; false without one.
  bool isNearSetPoint() const;
  void logState(int carried);
  void chooseDelivery();
  void searchFetch();
  /// Moves every stocked slot of the stack area's container (children from 2 on holding
  /// exactly one item) to the worker.
  void pullSlots(const engine::Object& stackArea);
  void assign(const engine::Ref<engine::Object>& point);

  engine::Ref<WorkerEsyaToplama> _canta;
  // By need point index: the input area on child 0 of each, which the fetch search reads on
  // every step.
  std::vector<CachedComponent<MakineGirisStackAlanlariKontrol>> areas_;
  // By need point index: whether the collection point last looked at had an item in any of
  // its slots (a truck's pile has dozens), kept while the tree stands.
  struct CollectionScan {
    TreeScan scan;
    bool holdsItem = false;
  };
  std::vector<CollectionScan> collections_;
};

}  // namespace game
