#pragma once
// What a platform (the desktop window, the browser page) does for a frame: it polls its
// events into the world's input and presents the drawn frame. The frame loop calls it; the
// headless runner has none.
//
// A platform owns its devices and its picture, never the run: when a frame runs, how long it
// is, the timeline, the bot and the end of the run are the frame loop's, so that every
// platform plays the same run from the same inputs.

#include <string>

#include "engine/core/world.h"

namespace app {

class Platform {
 public:
  virtual ~Platform() = default;

  /// Takes the events that came since the last frame: pointer, keys, focus, devices. Returns
  /// false when the player closed the game. Called first in every frame.
  virtual bool poll(engine::World& world) = 0;
  /// The game waits (out of focus, minimised, hidden): no frame runs while this holds, unless
  /// the run keeps a fixed frame time for pictures.
  virtual bool paused() const = 0;
  /// Called in place of a frame while paused: keep the picture up and wait a little for
  /// events, where the platform may block (the desktop does; a browser must not).
  virtual void idle(engine::World& world) = 0;
  /// Gives the world the input of this frame from the platform's devices: the keys' joystick
  /// direction, and the pointer unless `pointer` is false (a timeline plays it instead).
  virtual void fillInput(engine::World& world, bool pointer) = 0;
  /// Draws the world and shows it. With `screenshot` not empty the drawn frame is also
  /// written there as a PNG; returns false when that fails.
  virtual bool present(engine::World& world, const std::string& screenshot) = 0;
};

}  // namespace app
