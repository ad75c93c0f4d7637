/*
 * Adds the tutorial's controller to the component registry the caller passes in.
 */
#include "game/tutorial/components.h"

#include "game/tutorial/OnBoardingController.h"

namespace game {

void registerTutorialComponents(engine::ComponentRegistry& registry) {
  registry.add<OnBoardingController>();
}

}  // namespace game
