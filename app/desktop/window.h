#pragma once
// The desktop window: SDL2 with an OpenGL 3.3 core context, portrait 540 x 960 like a phone,
// resizable, vsync at 60 frames a second.
//
// Each frame: SDL's mouse and touch events become the primary pointer (window pixels turned
// into reference-screen pixels with the screen canvas's fit), WASD and the arrow keys the
// joystick's direct input; then the world's frame runs and the renderer draws it. While the
// window is minimised or out of focus the game waits, and a frame never advances more than
// 0.1 s, so nothing jumps ahead on return. Haptic pulses play as rumble on every attached
// game controller.
//
// With --screenshot the run is fixed for pictures: every frame advances --frame-dt, the
// focus is ignored, and after --frames frames the picture is written and the run ends.

#include <memory>
#include <string>

#include "app/bot/autoplay.h"
#include "app/options.h"
#include "app/session.h"

namespace app {

class Window {
 public:
  /// Opens the window and its GL context and makes the renderer. Returns null, with SDL's
  /// reason in `noDisplay`, when there is no display to open it on. Throws
  /// std::runtime_error when there is a display but no usable OpenGL 3.3 core context.
  static std::unique_ptr<Window> open(const Options& options, std::string& noDisplay);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Plays the session until the window is closed, --seconds have passed or the screenshot
  /// is written; then quits the world, writes --dump and prints --summary as the headless
  /// runner does. `bot`, when given, sets the input before each frame after the platform's
  /// own. Returns the process exit status.
  int run(Session& session, const Options& options, Autoplay* bot);

 private:
  // SDL's window, context and controllers, and the renderer: kept out of this header.
  struct Platform;
  explicit Window(std::unique_ptr<Platform> platform);

  std::unique_ptr<Platform> platform_;
};

}  // namespace app
