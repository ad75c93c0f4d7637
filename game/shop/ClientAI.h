#pragma once
// The customer spawner, on the scene object tagged "ClientAI". Every `_spawnHizi` seconds it
// looks over the shelves' delivery slots and, when one holds a shoe that no customer has
// claimed yet, creates one customer. It also holds the shop's layout, which every customer
// reads: the path, the shelf slots, the queue point, the desks, the cashiers and the piles.
//
// It does not wait for the game to run: customers appear before the first tap as well.

#include <string>
#include <string_view>
#include <vector>

#include "engine/animator.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace game {

class ClientAI : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "ClientAI";

  /// Customers appear at the position of entry 0.
  std::vector<engine::Ref<engine::Object>> SpawnPoints;
  /// Customer templates, each bearing ClientHareket.
  std::vector<engine::Ref<engine::Object>> ClientsList;
  /// The path: entries 0 to 4 walked in and back out, entry 5 the exit.
  std::vector<engine::Ref<engine::Object>> _birinciYol;
  std::vector<engine::Ref<engine::Object>> _ikinciYol;
  std::vector<engine::Ref<engine::Object>> _ucuncuYol;
  /// The delivery slots of all shelves, scanned in this order by the spawner and customers.
  std::vector<engine::Ref<engine::Object>> tempStackReyonListe;
  /// Seconds between two stock checks.
  float _spawnHizi = 0.0f;
  /// Entry 0 is the queue point every customer passes between its shelf and its desk.
  std::vector<engine::Ref<engine::Object>> SiraPointleri;
  /// Desk points in order of preference; each bears siraDoluluk and KasaScript.
  std::vector<engine::Ref<engine::Object>> KasaPointleri;
  /// The cashier of desk point 0.
  engine::Ref<engine::Animator> Kasiyer1;
  /// The cashier of every other desk point.
  engine::Ref<engine::Animator> Kasiyer2;
  /// The money pile of desk point 0.
  engine::Ref<engine::Object> paraGrubu1;
  /// The money pile of every other desk point.
  engine::Ref<engine::Object> paraGrubu2;
  float ramSayac = 0.0f;
  /// Seconds since the last stock check.
  float _timer = 0.0f;

  template <class V>
  void fields(V& v) {
    v("SpawnPoints", SpawnPoints);
    v("ClientsList", ClientsList);
    v("_birinciYol", _birinciYol);
    v("_ikinciYol", _ikinciYol);
    v("_ucuncuYol", _ucuncuYol);
    v("tempStackReyonListe", tempStackReyonListe);
    v("_spawnHizi", _spawnHizi);
    v("SiraPointleri", SiraPointleri);
    v("KasaPointleri", KasaPointleri);
    v("Kasiyer1", Kasiyer1);
    v("Kasiyer2", Kasiyer2);
    v("paraGrubu1", paraGrubu1);
    v("paraGrubu2", paraGrubu2);
    v("ramSayac", ramSayac);
    v("_timer", _timer);
  }

  /// A scene fault that would leave customers without what they index, or empty: a spawn
  /// point and a template, six path points and the queue point.
  std::string validate() const;

  /// Runs the stock check once more than `_spawnHizi` seconds have gathered; the overshoot
  /// is dropped.
  void onFrame() override;

 private:
  void SezlongKontrolEt();
  void SpawnFunc();
};

}  // namespace game
