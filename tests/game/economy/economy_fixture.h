#pragma once
// Small scenes for the money and unlock tests: the three singletons, a player with a
// trigger volume and the templates it throws and flies, and builders for piles and zones.
// One frame of kStep is one physics step.

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/volume.h"
#include "engine/ui/text.h"
#include "game/core/GameController.h"
#include "game/core/JoystickController.h"
#include "game/core/UIController.h"
#include "game/core/keys.h"
#include "game/economy/BedelOdemeScrit.h"
#include "game/economy/BedelOdendiScripti.h"
#include "game/economy/PlayerController.h"
#include "game/economy/ReyonKontrol.h"
#include "game/economy/moneyGrubuKontrolu.h"

namespace game::economy_test {

inline constexpr float kStep = 0.02f;

inline engine::Volume& addBox(engine::Object& object, const engine::Vec3& size, bool isTrigger) {
  auto& volume = object.addComponent<engine::Volume>();
  volume.setSize(size);
  volume.setTrigger(isTrigger);
  return volume;
}

/// A generic pay zone: a group whose child 0 is "BedelCanvas" with the label, and whose
/// child 1 is the "Cube" bearing the zone.
struct GenericZone {
  engine::Object* group = nullptr;
  engine::Object* cube = nullptr;
  BedelOdemeScrit* zone = nullptr;
  engine::Text* label = nullptr;
};

/// A bought thing over its generic zone: child 0 the machine, child 1 the zone's group.
struct Purchase {
  engine::Object* root = nullptr;
  engine::Object* machine = nullptr;
  BedelOdendiScripti* activation = nullptr;
  GenericZone zone;
};

struct EconomyWorld {
  engine::World world;
  GameController& game = world.createObject("Game").addComponent<GameController>();
  engine::Object& tapPanel = world.createObject("TapToStartPanel");
  engine::Object& gamePanel = world.createObject("GamePanel");
  engine::Text& tapLabel = world.createObject("TapLabel", &tapPanel).addComponent<engine::Text>();
  engine::Text& gameLabel =
      world.createObject("GameLabel", &gamePanel).addComponent<engine::Text>();
  UIController& ui = addUi();

  engine::Object& paraUI = world.createObject("MoneyIcon", &gamePanel);
  engine::Object& banknoteParent = makeAt("BanknoteStart", &gamePanel, {100, 200, 0});
  engine::Object& banknoteDestination = makeAt("BanknoteEnd", &gamePanel, {400, 900, 7});
  engine::Object& banknoteTemplate = makeTemplate("Banknote", "Untagged", false);
  engine::Object& effectTemplate = makeTemplate("MoneyPuff", "Untagged", false);
  engine::Object& effectSpawn = makeAt("PuffPoint", nullptr, {0, 2, 0});
  engine::Object& tokenTemplate = makeTemplate("Token", "BedelOdemeMoney", true);

  engine::Object& player = makePlayer();
  engine::Object& tokenSpawn = makeAt("TokenSpawn", &player, {0, 3, 0});
  PlayerController& controller = addController();
  JoystickController& joystick = player.addComponent<JoystickController>();

  /// Runs the start-up frame, then taps the start button.
  void startGame() {
    world.frame(kStep);
    ui.TapToStartButtonClick();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame(kStep);
  }
  void run(float seconds) { frames(static_cast<int>(seconds / kStep + 0.5f)); }

  engine::Store& store() { return world.store(); }
  int money() { return store().getInt(keys::kMoney); }
  void setMoney(int value) { store().setInt(keys::kMoney, value); }
  void moveTo(const engine::Vec3& p) { player.setPosition(p); }
  void walk(float vx, float vz) {
    joystick._velocityX = vx;
    joystick._velocityZ = vz;
  }
  int flyingTokens() const {
    return static_cast<int>(world.findAllWithTag("BedelOdemeMoney").size());
  }

  /// A generic zone with price key `key` and full price `price`, its cube at `at`.
  GenericZone makeZone(const std::string& key, int price, const engine::Vec3& at,
                       engine::Object* parent = nullptr) {
    GenericZone z;
    z.group = &world.createObject("PayGroup", parent);
    engine::Object& canvas = world.createObject("BedelCanvas", z.group);
    z.label = &world.createObject("PriceLabel", &canvas).addComponent<engine::Text>();
    z.cube = &world.createObject("Cube", z.group);
    z.cube->setPosition(at);
    addBox(*z.cube, {4, 1, 4}, true);
    z.zone = &z.cube->addComponent<BedelOdemeScrit>();
    z.zone->_bedelAlaniTexti = *z.label;
    z.zone->_bedelTextiPlayerPrefAdi = key;
    z.zone->_bedelDegeri = price;
    return z;
  }

  /// A machine bought through a generic zone; its bought flag is `boughtKey`.
  Purchase makePurchase(const std::string& boughtKey, const std::string& priceKey, int price,
                        const engine::Vec3& at) {
    Purchase p;
    p.root = &world.createObject("Machine");
    p.machine = &world.createObject("Press", p.root);
    p.zone = makeZone(priceKey, price, at, p.root);
    p.activation = &p.root->addComponent<BedelOdendiScripti>();
    p.activation->_makinePlayerPrefAdi = boughtKey;
    return p;
  }

  /// A money pile with `count` bundles along x from `at`, the first `shown` of them active.
  moneyGrubuKontrolu& makePile(int count, int shown, const engine::Vec3& at) {
    engine::Object& pile = makeAt("MoneyPile", nullptr, at);
    for (int i = 0; i < count; ++i) {
      engine::Object& bundle =
          makeAt("Bundle" + std::to_string(i), &pile, at + engine::Vec3(2.0f * i, 0, 0));
      bundle.setTag("money");
      addBox(bundle, {0.5f, 0.5f, 0.5f}, false);
      bundle.setStatic(true);
      bundle.setActive(i < shown);
    }
    return pile.addComponent<moneyGrubuKontrolu>();
  }

 private:
  engine::Object& makeAt(std::string name, engine::Object* parent, const engine::Vec3& at) {
    engine::Object& o = world.createObject(std::move(name), parent);
    o.setPosition(at);
    return o;
  }
  engine::Object& makeTemplate(std::string name, std::string tag, bool withVolume) {
    engine::Object& o = world.createObject(std::move(name));
    o.setTag(std::move(tag));
    if (withVolume) addBox(o, {0.2f, 0.2f, 0.2f}, false);
    world.markTemplate(o);
    return o;
  }
  engine::Object& makePlayer() {
    engine::Object& p = world.createObject("Character");
    p.setTag("Player");
    addBox(p, {1, 2, 1}, true).setCenter({0, 1, 0});
    return p;
  }
  UIController& addUi() {
    auto& u = world.createObject("UI").addComponent<UIController>();
    u.TapToStartPanel = tapPanel;
    u.GamePanel = gamePanel;
    u.tapToStartScoreText = tapLabel;
    u.gamePlayScoreText = gameLabel;
    return u;
  }
  PlayerController& addController() {
    auto& c = player.addComponent<PlayerController>();
    c._moneyEfektSpawnPoint = effectSpawn;
    c._moneyEfektObject = effectTemplate;
    c._gidecekParaObject = banknoteTemplate;
    c._gidecekParaParent = banknoteParent;
    c._paraUI = paraUI;
    c._gidecegiKonum = banknoteDestination;
    c._bedelOdemePara = tokenTemplate;
    c._moneySpawnPoint = tokenSpawn;
    return c;
  }
};

}  // namespace game::economy_test
