/*
 * Hides both referenced objects at start and moves its own object along its local z axis. Entering
 * the volume with the building's tag reveals the two and deactivates the walker.
 */
#include "game/core/arastirmaBinasiBaslangicScripti.h"

#include "engine/core/world.h"
#include "game/core/tags.h"

namespace game {

void arastirmaBinasiBaslangicScripti::onStart() {
  if (arastirmaMasasi) arastirmaMasasi->setActive(false);
  if (duranAdam) duranAdam->setActive(false);
}

// Walks whether or not the game runs.
void arastirmaBinasiBaslangicScripti::onFrame() {
  // Scaling by frame time gives 2.5 units per second at any frame rate: a 0.02 s frame moves 0.05.
  object().translate({0, 0, 2.5f * world().deltaTime()}, engine::Space::Self);
}

void arastirmaBinasiBaslangicScripti::onTriggerEnter(engine::Object& other) {
  if (!other.compareTag(kTagArastirmaBinasi)) return;
  if (arastirmaMasasi) arastirmaMasasi->setActive(true);
  if (duranAdam) duranAdam->setActive(true);
  object().setActive(false);
}

}  // namespace game
