#pragma once
// The player's character with a bag of six slots, standing at the origin.

#include "game/carry/ObjeToplamaPlayer.h"
#include "tests/game/carry/bag_fixture.h"

namespace game::carrytest {

class PlayerBag : public BagWorld {
 protected:
  Character player = character("Player", engine::Vec3(0.0f), 6);
  ObjeToplamaPlayer& bag = addBag(player);

  ObjeToplamaPlayer& addBag(const Character& c) {
    auto& b = c.object->addComponent<ObjeToplamaPlayer>();
    b._playerStackAlanlari = c.slots;
    b._stacklenebilirObjeler = templates;
    return b;
  }

  /// Picks up one item of each kind in `kinds`, one after the other, each landed before the
  /// next; returns them in pickup order.
  std::vector<engine::Object*> carry(const std::vector<int>& kinds) {
    std::vector<engine::Object*> items;
    for (const int kind : kinds) {
      items.push_back(&item(kind, player.object->position()));
      settle();
    }
    return items;
  }

  /// Moves the player into `a`'s volume.
  void standIn(const Area& a) { player.object->setPosition(a.container->position()); }

  /// Steps until `done()` holds, at most `limit` frames; false if it never did.
  template <class F>
  bool stepUntil(F done, int limit = 200) {
    for (int i = 0; i < limit && !done(); ++i) step();
    return done();
  }
};

}  // namespace game::carrytest
