#pragma once
// The desktop window: SDL2 with an OpenGL 3.3 core context, portrait like a phone, resizable,
// with vsync. It is the desktop's Platform: its event pump turns SDL's mouse and touch events
// into the primary pointer (window pixels turned into reference-screen pixels with the screen
// canvas's fit) and WASD and the arrow keys into the joystick's direct input; it draws with
// the renderer and swaps. Haptic pulses play as rumble on every attached game controller.
//
// run() is the desktop's loop around the shared frame (FrameLoop): one step per display
// frame, held to the frame rate where vsync does not hold the swap. While the window is
// minimised or out of focus the game waits (the frame loop asks paused()), except when a
// screenshot is being taken: then every frame advances --frame-dt and the focus is ignored.

#include <memory>
#include <string>

#include "app/options.h"
#include "app/platform.h"
#include "app/session.h"

namespace app {

class Window final : public Platform {
 public:
  /// Opens the window and its GL context and makes the renderer. Returns null, with SDL's
  /// reason in `noDisplay`, when there is no display to open it on. Throws
  /// std::runtime_error when there is a display but no usable OpenGL 3.3 core context.
  static std::unique_ptr<Window> open(const Options& options, std::string& noDisplay);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Plays the session until the window is closed, --seconds have passed or the screenshot
  /// is written, then ends the run as every runner does (FrameLoop::finish). Returns the
  /// process exit status.
  int run(Session& session, const Options& options);

  bool poll(engine::World& world) override;
  bool paused() const override;
  void idle(engine::World& world) override;
  void fillInput(engine::World& world, bool pointer) override;
  bool present(engine::World& world, const std::string& screenshot) override;

 private:
  // SDL's window, context and controllers, the renderer and the input state: kept out of
  // this header.
  struct Sdl;
  explicit Window(std::unique_ptr<Sdl> sdl);

  std::unique_ptr<Sdl> sdl_;
};

}  // namespace app
