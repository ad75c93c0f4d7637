#include "app/desktop/window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "app/bot/run_stats.h"
#include "app/bot/summary.h"
#include "app/input_timeline.h"
#include "app/pointer_input.h"
#include "engine/scenefile/dump.h"
#include "render/font.h"
#include "render/scene_renderer.h"
#include "render/screen_mapping.h"
#include "render/screenshot.h"

namespace app {
namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr double kLongestFrame = 0.1;
constexpr std::chrono::duration<double> kFramePeriod{1.0 / 60.0};
constexpr Uint16 kRumbleLow = 0x7000;
constexpr Uint16 kRumbleHigh = 0xB000;
constexpr Uint32 kRumbleMs = 60;

// A portrait window that fits the screen it opens on (a laptop is less than 960 tall).
void windowSize(bool exact, int& width, int& height) {
  width = kWidth;
  height = kHeight;
  SDL_Rect usable;
  if (exact || SDL_GetDisplayUsableBounds(0, &usable) != 0) return;
  const int room = usable.h * 92 / 100;
  if (room > 0 && room < kHeight) {
    height = room;
    width = room * kWidth / kHeight;
  }
}

engine::Vec2 keyboardDirection() {
  const Uint8* k = SDL_GetKeyboardState(nullptr);
  const float right = (k[SDL_SCANCODE_D] || k[SDL_SCANCODE_RIGHT]) ? 1.0f : 0.0f;
  const float left = (k[SDL_SCANCODE_A] || k[SDL_SCANCODE_LEFT]) ? 1.0f : 0.0f;
  const float up = (k[SDL_SCANCODE_W] || k[SDL_SCANCODE_UP]) ? 1.0f : 0.0f;
  const float down = (k[SDL_SCANCODE_S] || k[SDL_SCANCODE_DOWN]) ? 1.0f : 0.0f;
  return {right - left, up - down};
}

}  // namespace

struct Window::Platform {
  bool sdl = false;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::unique_ptr<render::SceneRenderer> renderer;
  std::vector<SDL_GameController*> controllers;

  ~Platform() {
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
};

Window::Window(std::unique_ptr<Platform> platform) : platform_(std::move(platform)) {}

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
  auto p = std::make_unique<Platform>();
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
  SDL_GL_SetSwapInterval(1);

  const std::string font = render::findUiFont();
  if (font.empty()) {
    std::cerr
        << "shoefactory: DejaVu Sans not found (install fonts-dejavu-core); labels are not drawn\n";
  }
  p->renderer = std::make_unique<render::SceneRenderer>(&SDL_GL_GetProcAddress,
                                                        render::GlDialect::Desktop33, font);
  return std::unique_ptr<Window>(new Window(std::move(p)));
}

int Window::run(Session& session, const Options& options, Autoplay* bot) {
  using Clock = std::chrono::steady_clock;
  Platform& p = *platform_;
  engine::World& world = session.world();
  std::optional<InputTimeline> timeline;
  if (!options.input.empty()) timeline = InputTimeline::read(options.input);
  const bool screenshot = !options.screenshot.empty();
  RunStats stats(world);

  world.haptics().setBackend([&p] { p.rumble(); });
  PointerInput pointer;
  // The finger that drives the pointer; others are ignored until it lifts.
  bool fingerDown = false;
  SDL_FingerID finger = 0;
  engine::Vec2 keys(0.0f);
  bool unfocused = false, minimised = false, exposed = false;
  bool running = true;
  int status = 0;
  int frames = 0;

  const auto wallStart = Clock::now();
  auto lastFrame = wallStart;
  while (running) {
    // The reference screen's place in the window, worked out once per batch of events.
    std::optional<engine::ScreenFit> fit;
    int windowW = 1, windowH = 1;
    auto ensureFit = [&] {
      if (fit) return;
      SDL_GetWindowSize(p.window, &windowW, &windowH);
      fit = render::screenFit(world, static_cast<float>(windowW), static_cast<float>(windowH));
    };
    auto toScreen = [&](float x, float y) {
      ensureFit();
      return fit->toScreen(engine::Vec2(x, y));
    };
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
      switch (e.type) {
        case SDL_QUIT: running = false; break;
        case SDL_WINDOWEVENT:
          switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST:
              unfocused = true;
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
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          // Touches arrive as finger events too; SDL's mouse copies of them are skipped.
          if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
          if (e.type == SDL_MOUSEBUTTONDOWN) {
            pointer.press(toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
          } else {
            pointer.release(
                toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
          }
          break;
        case SDL_MOUSEMOTION:
          if (e.motion.which != SDL_TOUCH_MOUSEID && pointer.held() && !fingerDown) {
            pointer.move(toScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
          }
          break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
          ensureFit();
          const engine::Vec2 at = toScreen(e.tfinger.x * static_cast<float>(windowW),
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
          break;
        }
        case SDL_CONTROLLERDEVICEADDED: p.addController(e.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: p.removeController(e.cdevice.which); break;
        default: break;
      }
    }
    if (!running) break;

    int drawW = 0, drawH = 0;
    SDL_GL_GetDrawableSize(p.window, &drawW, &drawH);
    if (!screenshot && (unfocused || minimised)) {
      // Waiting: the game does not advance, and the clock restarts on return.
      if (exposed && !minimised) {
        p.renderer->draw(world, drawW, drawH);
        SDL_GL_SwapWindow(p.window);
      }
      exposed = false;
      SDL_WaitEventTimeout(nullptr, 100);
      lastFrame = Clock::now();
      continue;
    }
    exposed = false;

    const auto frameStart = Clock::now();
    const double elapsed = std::chrono::duration<double>(frameStart - lastFrame).count();
    lastFrame = frameStart;
    const float dt =
        screenshot ? options.frameDt : static_cast<float>(std::clamp(elapsed, 0.0, kLongestFrame));

    engine::Input& input = world.input();
    if (!timeline) pointer.apply(input);
    // Written only when the keys change, so a timeline or the bot keeps what it set.
    if (const engine::Vec2 k = keyboardDirection(); k != keys) {
      keys = k;
      input.horizontal = k.x;
      input.vertical = k.y;
    }
    if (timeline) timeline->apply(world, world.time());
    if (bot != nullptr) bot->update();
    world.frame(dt);
    stats.observe();

    p.renderer->draw(world, drawW, drawH);
    ++frames;
    if (screenshot && frames >= options.frames) {
      if (!render::writePng(options.screenshot,
                            render::readFramebuffer(p.renderer->gl(), drawW, drawH))) {
        std::cerr << "shoefactory: cannot write the screenshot to " << options.screenshot << "\n";
        status = 1;
      }
      running = false;
    }
    SDL_GL_SwapWindow(p.window);
    if (options.seconds && world.time() + dt * 0.5 > *options.seconds) running = false;
    // Where vsync does not hold the swap (no compositor, Xvfb), hold the frame rate here.
    if (!screenshot) {
      const auto due = frameStart + std::chrono::duration_cast<Clock::duration>(kFramePeriod);
      if (Clock::now() < due) std::this_thread::sleep_until(due);
    }
  }
  world.haptics().setBackend(nullptr);
  world.quit();

  const double wallSeconds = std::chrono::duration<double>(Clock::now() - wallStart).count();
  if (!options.dump.empty()) {
    std::ofstream out(options.dump, std::ios::binary);
    out << engine::scenefile::dump(world).dump(1) << "\n";
    if (!out) {
      std::cerr << "shoefactory: cannot write the dump to " << options.dump << "\n";
      return 1;
    }
  }
  if (options.summary == "json") {
    const nlohmann::json botCounters = bot != nullptr ? bot->counters() : nlohmann::json();
    std::cout << makeSummary(world, stats, wallSeconds, botCounters).dump() << std::endl;
  }
  return status;
}

}  // namespace app
