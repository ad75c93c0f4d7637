/*
 * Puts the game on screen through SDL and OpenGL and feeds it mouse, touch, key and controller
 * activity. Window::run only paces the loop: FrameLoop::step calls back into poll, paused, idle,
 * fillInput and present on the same window. Those calls share one Window::Sdl: poll drains the
 * events into it, fillInput passes its input state to the world, and idle and present draw at the
 * size poll last read, so poll has to come first in a frame.
 */
#include "app/desktop/window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "app/frame_loop.h"
#include "app/pointer_input.h"
#include "render/font.h"
#include "render/scene_renderer.h"
#include "render/screen_mapping.h"
#include "render/screenshot.h"

namespace app {
namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr std::chrono::duration<double> kFramePeriod{1.0 / 60.0};
// Motor strengths on SDL's 16-bit scale: 0x7000 is about 44% of full power and 0xB000 about 69%.
constexpr Uint16 kRumbleLow = 0x7000;
constexpr Uint16 kRumbleHigh = 0xB000;
constexpr Uint32 kRumbleMs = 60;

// A portrait window that fits the screen it opens on (a laptop is less than 960 tall).
void windowSize(bool exact, int& width, int& height) {
  width = kWidth;
  height = kHeight;
  SDL_Rect usable;
  if (exact || SDL_GetDisplayUsableBounds(0, &usable) != 0) return;
  // Leaves 8% of the usable height free. With 800 usable, room is 736 and the width 736 * 540 /
  // 960 = 414; with 1080, room is 993, so 540 x 960 stays. An exact size skips this, so that a
  // screenshot's window does not depend on the display.
  const int room = usable.h * 92 / 100;
  if (room > 0 && room < kHeight) {
    height = room;
    width = room * kWidth / kHeight;
  }
}

// Opposite keys cancel to 0, and up is positive. Two keys at right angles give (1, 1), which is
// not scaled to length 1 here. SDL refreshes the key array as it pumps events, so the answer is as
// fresh as the last poll.
engine::Vec2 keyboardDirection() {
  const Uint8* k = SDL_GetKeyboardState(nullptr);
  const float right = (k[SDL_SCANCODE_D] || k[SDL_SCANCODE_RIGHT]) ? 1.0f : 0.0f;
  const float left = (k[SDL_SCANCODE_A] || k[SDL_SCANCODE_LEFT]) ? 1.0f : 0.0f;
  const float up = (k[SDL_SCANCODE_W] || k[SDL_SCANCODE_UP]) ? 1.0f : 0.0f;
  const float down = (k[SDL_SCANCODE_S] || k[SDL_SCANCODE_DOWN]) ? 1.0f : 0.0f;
  return {right - left, up - down};
}

}  // namespace

struct Window::Sdl {
  // Set once SDL_Init has succeeded, so that the destructor calls SDL_Quit only then.
  bool sdl = false;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::unique_ptr<render::SceneRenderer> renderer;
  std::vector<SDL_GameController*> controllers;

  PointerInput pointer;
  // The finger that drives the pointer; others are ignored until it lifts.
  bool fingerDown = false;
  // Meaningful only while fingerDown is set.
  SDL_FingerID finger = 0;
  // The keys' direction as last given to the world.
  engine::Vec2 keys{0.0f};
  // Kept apart from minimised because the two end with different events; either one alone pauses
  // the game.
  bool unfocused = false;
  bool minimised = false;
  // The window needs drawing again (while paused, nothing else redraws it).
  bool exposed = false;
  // Size in pixels for drawing. On a high-DPI display it can exceed windowW and windowH, which are
  // in the units of mouse positions.
  int drawW = 0;
  int drawH = 0;
  // The reference screen's place in the window, worked out once per batch of events.
  std::optional<engine::ScreenFit> fit;
  int windowW = 1;
  int windowH = 1;

  // Undoes open() in reverse: the renderer goes while its GL context still exists, then the
  // context before its window, and SDL last. Each step copes with a part that was never made, so
  // open() can give up at any point.
  ~Sdl() {
    renderer.reset();
    for (SDL_GameController* c : controllers) SDL_GameControllerClose(c);
    if (context != nullptr) SDL_GL_DeleteContext(context);
    if (window != nullptr) SDL_DestroyWindow(window);
    if (sdl) SDL_Quit();
  }

  void addController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    if (SDL_GameController* c = SDL_GameControllerOpen(deviceIndex)) controllers.push_back(c);
  }
  // Takes the joystick's instance id, whereas addController takes a device index; SDL sends a
  // different one with each event. The predicate closes the controller as it matches, so no closed
  // handle stays in the list for rumble() to use.
  void removeController(SDL_JoystickID id) {
    std::erase_if(controllers, [id](SDL_GameController* c) {
      if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) != id) return false;
      SDL_GameControllerClose(c);
      return true;
    });
  }
  void rumble() {
    for (SDL_GameController* c : controllers)
      SDL_GameControllerRumble(c, kRumbleLow, kRumbleHigh, kRumbleMs);
  }

  // Does nothing until poll() clears the fit, so a resize is picked up by the next batch of events
  // that needs a position.
  void ensureFit(const engine::World& world) {
    if (fit) return;
    SDL_GetWindowSize(window, &windowW, &windowH);
    fit = render::screenFit(world, static_cast<float>(windowW), static_cast<float>(windowH));
  }
  engine::Vec2 toScreen(const engine::World& world, float x, float y) {
    ensureFit(world);
    return fit->toScreen(engine::Vec2(x, y));
  }

  void onWindowEvent(const SDL_WindowEvent& e);
  void onMouseButton(const engine::World& world, const SDL_MouseButtonEvent& e);
  void onFinger(const engine::World& world, const SDL_Event& e);
};

void Window::Sdl::onWindowEvent(const SDL_WindowEvent& e) {
  switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
      unfocused = true;
      // The release may go to another window, so the press is dropped now. With fingerDown
      // cleared, later motion or lifting of that finger is ignored until a new touch begins.
      pointer.cancel();
      fingerDown = false;
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: unfocused = false; break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN: minimised = true; break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN: minimised = false; break;
    case SDL_WINDOWEVENT_EXPOSED: exposed = true; break;
    default: break;
  }
}

void Window::Sdl::onMouseButton(const engine::World& world, const SDL_MouseButtonEvent& e) {
  // Touches arrive as finger events too; SDL's mouse copies of them are skipped.
  if (e.which == SDL_TOUCH_MOUSEID || e.button != SDL_BUTTON_LEFT) return;
  const engine::Vec2 at = toScreen(world, static_cast<float>(e.x), static_cast<float>(e.y));
  if (e.type == SDL_MOUSEBUTTONDOWN) {
    pointer.press(at);
  } else {
    pointer.release(at);
  }
}

void Window::Sdl::onFinger(const engine::World& world, const SDL_Event& e) {
  // Must come before the arguments below are worked out: they read windowW and windowH, which
  // toScreen would otherwise refresh too late. SDL gives finger positions as fractions of the
  // window, so x = 0.5 in a 540 wide window becomes 270.
  ensureFit(world);
  const engine::Vec2 at = toScreen(world, e.tfinger.x * static_cast<float>(windowW),
                                   e.tfinger.y * static_cast<float>(windowH));
  if (e.type == SDL_FINGERDOWN && !fingerDown) {
    fingerDown = true;
    finger = e.tfinger.fingerId;
    pointer.press(at);
  } else if (fingerDown && finger == e.tfinger.fingerId) {
    if (e.type == SDL_FINGERMOTION) {
      pointer.move(at);
    } else if (e.type == SDL_FINGERUP) {
      pointer.release(at);
      fingerDown = false;
    }
  }
}

Window::Window(std::unique_ptr<Sdl> sdl) : sdl_(std::move(sdl)) {}

// Defined here because the unique_ptr can delete Sdl only where the struct is complete.
Window::~Window() = default;

std::unique_ptr<Window> Window::open(const Options& options, std::string& noDisplay) {
  // SDL falls back to drivers that show nothing, and probing for a display it cannot reach
  // prints noise; unless a driver is asked for by name, no display variable means none.
  const bool driverChosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
  if (!driverChosen && std::getenv("DISPLAY") == nullptr &&
      std::getenv("WAYLAND_DISPLAY") == nullptr) {
    noDisplay = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return nullptr;
  }
  // From here on p owns whatever has been set up, so each early return or throw below also cleans
  // up.
  auto p = std::make_unique<Sdl>();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    noDisplay = SDL_GetError();
    return nullptr;
  }
  p->sdl = true;
  const std::string driver = SDL_GetCurrentVideoDriver();
  if (!driverChosen && (driver == "offscreen" || driver == "dummy")) {
    noDisplay = "SDL found only its " + driver + " video driver";
    return nullptr;
  }
  // Rumble is a nicety: a machine without controller support still plays.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);

  // SDL reads these attributes when it creates the window and the context, so they must be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  int width = 0, height = 0;
  windowSize(!options.screenshot.empty(), width, height);
  p->window =
      SDL_CreateWindow("Shoe Factory", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                       height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (p->window == nullptr)
    throw std::runtime_error(std::string("cannot open the window: ") + SDL_GetError());
  p->context = SDL_GL_CreateContext(p->window);
  if (p->context == nullptr) {
    throw std::runtime_error(std::string("cannot make an OpenGL 3.3 core context: ") +
                             SDL_GetError());
  }
  SDL_GL_MakeCurrent(p->window, p->context);
  // Only a request: the result is not checked, because run() holds the pace itself.
  SDL_GL_SetSwapInterval(1);

  const std::string font = render::findUiFont();
  if (font.empty()) {
    std::cerr
        << "shoefactory: DejaVu Sans not found (install fonts-dejavu-core); labels are not drawn\n";
  }
  // Needs the context made current above, since GL functions are looked up through it. An empty
  // font path is passed on as it is.
  p->renderer = std::make_unique<render::SceneRenderer>(&SDL_GL_GetProcAddress,
                                                        render::GlDialect::Desktop33, font);
  return std::unique_ptr<Window>(new Window(std::move(p)));
}

int Window::run(Session& session, const Options& options) {
  using Clock = std::chrono::steady_clock;
  engine::World& world = session.world();
  FrameLoop loop(session, options, this);
  // The callback holds this window, so it is taken out again before run() returns; the session's
  // world can live on after the window.
  world.haptics().setBackend([this] { sdl_->rumble(); });
  const auto clockStart = Clock::now();
  for (;;) {
    const auto frameStart = Clock::now();
    if (!loop.step(std::chrono::duration<double>(frameStart - clockStart).count())) break;
    // Where vsync does not hold the swap (no compositor, Xvfb), hold the frame rate here.
    if (!loop.fixedFrameTime()) {
      // Counted from this frame's own start, so lost time is not made up. A step of 4 ms sleeps
      // about 12.7 ms; one of 20 ms does not sleep.
      const auto due = frameStart + std::chrono::duration_cast<Clock::duration>(kFramePeriod);
      if (Clock::now() < due) std::this_thread::sleep_until(due);
    }
  }
  world.haptics().setBackend(nullptr);
  return loop.finish();
}

bool Window::poll(engine::World& world) {
  Sdl& p = *sdl_;
  // Dropped for each batch, as the window may have changed size since the last one.
  p.fit.reset();
  bool open = true;
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) {
    switch (e.type) {
      case SDL_QUIT: open = false; break;
      case SDL_WINDOWEVENT: p.onWindowEvent(e.window); break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: p.onMouseButton(world, e.button); break;
      case SDL_MOUSEMOTION:
        // Motion counts only during a press, and not while a finger drives the pointer, so mouse
        // and touch do not pull it two ways.
        if (e.motion.which != SDL_TOUCH_MOUSEID && p.pointer.held() && !p.fingerDown) {
          p.pointer.move(
              p.toScreen(world, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        }
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: p.onFinger(world, e); break;
      case SDL_CONTROLLERDEVICEADDED: p.addController(e.cdevice.which); break;
      case SDL_CONTROLLERDEVICEREMOVED: p.removeController(e.cdevice.which); break;
      default: break;
    }
  }
  if (!open) return false;
  // Read after the events, so a resize among them already applies to this frame's drawing.
  SDL_GL_GetDrawableSize(p.window, &p.drawW, &p.drawH);
  return true;
}

bool Window::paused() const { return sdl_->unfocused || sdl_->minimised; }

// Redraws only on exposure, then waits up to 100 ms. With a null event SDL leaves what arrived in
// the queue, so the next poll() still sees it, and regaining focus ends the wait early.
void Window::idle(engine::World& world) {
  Sdl& p = *sdl_;
  if (p.exposed && !p.minimised) {
    p.renderer->draw(world, p.drawW, p.drawH);
    SDL_GL_SwapWindow(p.window);
  }
  p.exposed = false;
  SDL_WaitEventTimeout(nullptr, 100);
}

void Window::fillInput(engine::World& world, bool pointer) {
  Sdl& p = *sdl_;
  // A full frame is about to be drawn, which covers any exposure seen so far.
  p.exposed = false;
  engine::Input& input = world.input();
  if (pointer) p.pointer.apply(input);
  // Written only when the keys change, so a timeline or the bot keeps what it set.
  if (const engine::Vec2 k = keyboardDirection(); k != p.keys) {
    // Holding D writes (1, 0) once, and letting go writes (0, 0) once; the frames between leave
    // the input alone.
    p.keys = k;
    input.horizontal = k.x;
    input.vertical = k.y;
  }
}

bool Window::present(engine::World& world, const std::string& screenshot) {
  Sdl& p = *sdl_;
  p.renderer->draw(world, p.drawW, p.drawH);
  // Read back before the swap, because the back buffer's contents are undefined after it. With no
  // screenshot asked for, this is true and nothing is read.
  const bool written =
      screenshot.empty() ||
      render::writePng(screenshot, render::readFramebuffer(p.renderer->gl(), p.drawW, p.drawH));
  SDL_GL_SwapWindow(p.window);
  return written;
}

}  // namespace app
