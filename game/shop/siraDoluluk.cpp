/*
 * Frees the desk on start by clearing its occupancy flag.
 */
#include "game/shop/siraDoluluk.h"

namespace game {

void siraDoluluk::onStart() { doluMu = false; }

}  // namespace game
