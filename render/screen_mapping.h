#pragma once
// Where the reference screen sits in a window: the pointer arrives in window pixels and the
// game reads it in reference pixels of the scene's screen canvas.

#include "engine/core/world.h"
#include "engine/ui/canvas.h"

namespace render {

/// The first active screen canvas of the world in creation order; null when there is none.
const engine::Canvas* primaryScreenCanvas(const engine::World& world);

/// The fit of the primary screen canvas (or of the default reference screen) into a window
/// of `width` x `height` pixels.
engine::ScreenFit screenFit(const engine::World& world, float width, float height);

}  // namespace render
