#pragma once
// Registers the engine's own components with the scene-file loader.

#include "engine/core/registry.h"

namespace engine {

/// Volume, Body, NavAgent, Animator, AnimClip, Text, Canvas, Panel, Button, FloatingJoystick,
/// Renderer, Camera, Effect.
void registerEngineComponents(ComponentRegistry& registry);

}  // namespace engine
