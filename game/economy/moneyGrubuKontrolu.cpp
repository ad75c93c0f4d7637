/*
 * While a request waits, each frame scans the children in order and shows at most one.
 */
#include "game/economy/moneyGrubuKontrolu.h"

namespace game {

void moneyGrubuKontrolu::onFrame() {
  if (!paraEklensinMi) return;
  for (engine::Object* bundle : object().children()) {
    if (bundle->activeSelf()) continue;
    bundle->setActive(true);
    paraEklensinMi = false;
    return;
  }
}

}  // namespace game
