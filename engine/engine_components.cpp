/*
 * Fills the given registry with the engine's component types, one add call per type, and keeps no
 * state of its own. Each call instantiates the registry's template on a concrete class, which is
 * why the component headers are included here and not in the header.
 */
#include "engine/engine_components.h"

#include "engine/animator.h"
#include "engine/camera.h"
#include "engine/effect.h"
#include "engine/navigation/nav_agent.h"
#include "engine/physics/body.h"
#include "engine/physics/volume.h"
#include "engine/renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/floating_joystick.h"
#include "engine/ui/panel.h"
#include "engine/ui/screen_anchor.h"
#include "engine/ui/text.h"

namespace engine {

void registerEngineComponents(ComponentRegistry& registry) {
  registry.add<Volume>();
  registry.add<Body>();
  registry.add<NavAgent>();
  registry.add<Animator>();
  registry.add<AnimClip>();
  registry.add<Text>();
  registry.add<Canvas>();
  registry.add<Panel>();
  registry.add<Button>();
  registry.add<FloatingJoystick>();
  registry.add<Renderer>();
  registry.add<Camera>();
  registry.add<Effect>();
  registry.add<ScreenAnchor>();
}

}  // namespace engine
