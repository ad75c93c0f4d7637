#pragma once
// The player's registered component (one per world, GameSingletons): start-up, money
// collection from the desks' piles, and paying into pay zones.
//
// Paying: while the player stands in a pay zone that still needs money and would take a
// token, and the character is not moving diagonally, a money token is thrown at the zone at
// a steady short interval. The balance falls at the throw; the zone's price falls when the
// token reaches it. Tokens already flying at a zone count toward its price, so a zone is never
// paid more than it asks; a token that lands where no zone takes it gives its worth back, and
// so does every token still flying when the game quits.

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/sequence.h"
#include "game/economy/TokenFlights.h"

namespace game {

class PlayerController : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "PlayerController";
  /// The first PlayerController created in `world` and not yet destroyed; null while there is none.
  static PlayerController* instance(engine::World& world);

  bool xVarMi = true;
  bool collectibleVarMi = true;
  engine::Ref<engine::Object> _moneyEfektSpawnPoint;
  engine::Ref<engine::Object> _moneyEfektObject;
  engine::Ref<engine::Object> _gidecekParaObject;
  engine::Ref<engine::Object> _gidecekParaParent;
  engine::Ref<engine::Object> _paraUI;
  engine::Ref<engine::Object> _gidecegiKonum;
  engine::Ref<engine::Object> _bedelOdemePara;
  engine::Ref<engine::Object> _moneySpawnPoint;
  /// What the player still means to pay into the zone it touched last: the zone's stored
  /// price less the tokens already flying at it, 0 for a zone that takes no tokens now.
  int _kalanBedel = 0;
  /// Seconds gathered toward the next token; shared by every zone the player stands in.
  float _stayTimer = 0.0f;
  float _velocityX = 0.0f;
  float _velocityZ = 0.0f;

  template <class V>
  void fields(V& v) {
    v("xVarMi", xVarMi);
    v("collectibleVarMi", collectibleVarMi);
    v("_moneyEfektSpawnPoint", _moneyEfektSpawnPoint);
    v("_moneyEfektObject", _moneyEfektObject);
    v("_gidecekParaObject", _gidecekParaObject);
    v("_gidecekParaParent", _gidecekParaParent);
    v("_paraUI", _paraUI);
    v("_gidecegiKonum", _gidecegiKonum);
    v("_bedelOdemePara", _bedelOdemePara);
    v("_moneySpawnPoint", _moneySpawnPoint);
    v("_kalanBedel", _kalanBedel);
    v("_stayTimer", _stayTimer);
    v("_velocityX", _velocityX);
    v("_velocityZ", _velocityZ);
  }

  /// The player's start-up: placed at the origin, the game waiting, both money labels shown.
  /// Runs before the first tick; may be called again.
  void StartingEvents();
  /// The timed sequence of one collected bundle: the effect and the banknote's flight at
  /// once, and a moment later the bundle's worth to "Money", the icon's pulse and the game
  /// panel's label.
  engine::Sequence ParaAnim();
  /// Money tokens thrown and not yet taken by a zone or given back.
  std::size_t tokensInFlight() const { return flights_.size(); }

  void onCreate() override;
  void onStart() override;
  /// Gives back the tokens that landed where no zone took them.
  void onPhysics() override;
  /// Collects a money bundle; notes what the player still means to pay into a pay zone.
  void onTriggerEnter(engine::Object& other) override;
  /// Throws a token into the pay zone stood in, when paying is possible and the shared
  /// timer has passed the token interval.
  void onTriggerStay(engine::Object& other) override;
  /// Gives back the tokens still flying: they would never reach their zone.
  void onQuit() override;
  void onDestroy() override;

 private:
  // A pay zone as the player sees it.
  struct PayZone {
    engine::Object* object = nullptr;
    int price = 0;
    bool takesTokens = false;
    bool freeTruck = false;
  };

  std::optional<PayZone> payZoneOf(engine::Object& other);
  int stillToPay(const PayZone& zone) const;
  const std::string& truckPriceKey(int kamyonNo);
  void collectMoney(engine::Object& bundle);
  void copyJoystickVelocity();
  void throwToken(engine::Object& zone);
  void giveBack(int tokens);

  TokenFlights flights_;
  // The last truck's price key, kept so that stay reports do not build it every step.
  int truckKeyNo_ = 0;
  std::string truckKey_;
};

}  // namespace game
