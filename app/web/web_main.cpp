// The game as a web page: the browser's Platform. WebGL 2 on the page's canvas, touch, mouse
// and keys as input, navigator.vibrate as the haptic pulse, and the save in the browser's
// storage. The browser's animation frame calls the shared frame step (FrameLoop::step) once a
// frame; nothing here loops or blocks.
//
// The page (index.html, page.js) mounts the save folder from IndexedDB before this starts and
// writes it back from time to time; here the game only opens its save there as on desktop.
// The browser's input events arrive between frames and are gathered into the primary pointer
// (the first finger, or the left mouse button) and the keys' direction, which the frame hands
// to the world as the desktop window does. While the page is hidden the frame loop waits, and
// its clock starts again on return, so nothing jumps ahead.

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/frame_loop.h"
#include "app/options.h"
#include "app/platform.h"
#include "app/pointer_input.h"
#include "app/session.h"
#include "engine/input.h"
#include "engine/store.h"
#include "game/core/GameController.h"
#include "game/core/keys.h"
#include "game/economy/PlayerController.h"
#include "render/font.h"
#include "render/scene_renderer.h"
#include "render/screen_mapping.h"

namespace app {
namespace {

constexpr const char* kCanvas = "#canvas";
// The haptic pulse, as long as the desktop's controller rumble.
constexpr int kPulseMs = 60;

// What the keys WASD and the arrows hold down, by direction.
struct Keys {
  bool right = false, left = false, up = false, down = false;
  engine::Vec2 direction() const {
    return {(right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f),
            (up ? 1.0f : 0.0f) - (down ? 1.0f : 0.0f)};
  }
  // Sets the direction `code` stands for; false for a key the game does not use.
  bool set(const char* code, bool held) {
    const std::string c = code;
    if (c == "KeyD" || c == "ArrowRight")
      right = held;
    else if (c == "KeyA" || c == "ArrowLeft")
      left = held;
    else if (c == "KeyW" || c == "ArrowUp")
      up = held;
    else if (c == "KeyS" || c == "ArrowDown")
      down = held;
    else
      return false;
    return true;
  }
};

struct WebGame final : Platform {
  Options options;
  std::unique_ptr<Session> session;
  std::unique_ptr<render::SceneRenderer> renderer;
  std::unique_ptr<FrameLoop> loop;
  PointerInput pointer;
  // The finger that drives the pointer; others are ignored until it lifts.
  std::optional<long> finger;
  bool mouseDown = false;
  Keys keys;
  engine::Vec2 shownKeys{0.0f};
  bool hidden = false;
  int width = 1, height = 1;  // the canvas's drawing buffer, in device pixels
  // The time the frame steps took on the page's thread, for docs/web.md's figures.
  double stepMsTotal = 0.0;
  std::uint64_t steps = 0;

  // The events came in between frames, through the callbacks below.
  bool poll(engine::World&) override { return true; }
  bool paused() const override { return hidden; }
  // A hidden page gets no animation frames anyway; nothing to wait for here.
  void idle(engine::World&) override {}
  void fillInput(engine::World& world, bool withPointer) override;
  bool present(engine::World& world, const std::string& screenshot) override;
};

WebGame* page = nullptr;

// The canvas's size in CSS pixels, which the browser's event coordinates use.
void cssSize(double& w, double& h) {
  if (emscripten_get_element_css_size(kCanvas, &w, &h) != EMSCRIPTEN_RESULT_SUCCESS || w <= 0 ||
      h <= 0) {
    w = 1.0;
    h = 1.0;
  }
}

// A point on the canvas (CSS pixels) in reference-screen pixels.
engine::Vec2 toScreen(double x, double y) {
  double w = 1.0, h = 1.0;
  cssSize(w, h);
  const engine::ScreenFit fit =
      render::screenFit(page->session->world(), static_cast<float>(w), static_cast<float>(h));
  return fit.toScreen(engine::Vec2(static_cast<float>(x), static_cast<float>(y)));
}

// Fits the drawing buffer to the canvas's size times the device pixel ratio.
void fitCanvas() {
  double w = 1.0, h = 1.0;
  cssSize(w, h);
  const double ratio = emscripten_get_device_pixel_ratio();
  const int pw = std::max(1, static_cast<int>(w * ratio + 0.5));
  const int ph = std::max(1, static_cast<int>(h * ratio + 0.5));
  if (pw != page->width || ph != page->height) {
    emscripten_set_canvas_element_size(kCanvas, pw, ph);
    page->width = pw;
    page->height = ph;
  }
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void*) {
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    const engine::Vec2 at = toScreen(t.targetX, t.targetY);
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
      if (page->finger) continue;
      page->finger = t.identifier;
      page->pointer.press(at);
    } else if (page->finger && *page->finger == t.identifier) {
      if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
        page->pointer.move(at);
      } else {
        page->pointer.release(at);
        page->finger.reset();
      }
    }
  }
  // Handled: the browser neither scrolls, zooms nor makes mouse events of the touch.
  return EM_TRUE;
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void*) {
  if (page->finger) return EM_TRUE;
  const engine::Vec2 at = toScreen(e->targetX, e->targetY);
  switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
      if (e->button != 0) break;
      page->mouseDown = true;
      page->pointer.press(at);
      break;
    case EMSCRIPTEN_EVENT_MOUSEMOVE:
      if (page->mouseDown) page->pointer.move(at);
      break;
    case EMSCRIPTEN_EVENT_MOUSEUP:
      if (e->button != 0 || !page->mouseDown) break;
      page->mouseDown = false;
      page->pointer.release(at);
      break;
    default: break;
  }
  return EM_TRUE;
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void*) {
  return page->keys.set(e->code, type == EMSCRIPTEN_EVENT_KEYDOWN) ? EM_TRUE : EM_FALSE;
}

// The pointer and keys are let go when the page loses the focus: their releases go elsewhere.
EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void*) {
  page->pointer.cancel();
  page->finger.reset();
  page->mouseDown = false;
  page->keys = Keys{};
  return EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  page->hidden = e->hidden != 0;
  if (page->hidden) {
    onBlur(0, nullptr, nullptr);
    // The page may be killed while hidden: the save goes to storage now.
    EM_ASM(if (Module.sfSaveNow) Module.sfSaveNow(););
  }
  return EM_FALSE;
}

void WebGame::fillInput(engine::World& world, bool withPointer) {
  engine::Input& input = world.input();
  if (withPointer) pointer.apply(input);
  // Written only when the keys change, so the joystick keeps what the pointer set.
  if (const engine::Vec2 k = keys.direction(); k != shownKeys) {
    shownKeys = k;
    input.horizontal = k.x;
    input.vertical = k.y;
  }
}

// Screenshots are the browser's own (the tests take them); asking for one here fails.
bool WebGame::present(engine::World& world, const std::string& screenshot) {
  fitCanvas();
  renderer->draw(world, width, height);
  return screenshot.empty();
}

void frame() {
  const double start = emscripten_get_now();
  const bool going = page->loop->step(start / 1000.0);
  page->stepMsTotal += emscripten_get_now() - start;
  ++page->steps;
  if (!going) {
    emscripten_cancel_main_loop();
    page->loop->finish();
  }
}

void pulse() {
  EM_ASM(
      {
        try {
          if (navigator.vibrate) navigator.vibrate($0);
        } catch (e) {
        }
      },
      kPulseMs);
}

// Every stored key and value, hashed (FNV-1a over the sorted pairs): equal when two stores
// hold the same progress.
std::string storeDigest(const engine::Store& store) {
  std::vector<const engine::Store::Entry*> entries;
  for (const engine::Store::Entry& e : store.values()) entries.push_back(&e);
  std::sort(entries.begin(), entries.end(),
            [](const auto* a, const auto* b) { return a->first < b->first; });
  std::uint64_t hash = 14695981039346656037ull;
  auto mix = [&hash](std::string_view bytes) {
    for (const char c : bytes) {
      hash ^= static_cast<unsigned char>(c);
      hash *= 1099511628211ull;
    }
  };
  for (const auto* e : entries) {
    mix(e->first);
    mix("=" + std::to_string(e->second) + ";");
  }
  std::array<char, 17> text{};
  std::snprintf(text.data(), text.size(), "%016llx", static_cast<unsigned long long>(hash));
  return std::to_string(entries.size()) + ":" + text.data();
}

}  // namespace

// The game's state for the page and its tests, as one JSON object: game time, frames, whether
// it is paused or the character held, the player's position, the money and the tutorial's keys.
// Read-only.
extern "C" EMSCRIPTEN_KEEPALIVE const char* sf_state() {
  static std::string text;
  if (page == nullptr || !page->session) return "null";
  engine::World& world = page->session->world();
  nlohmann::json s;
  s["time"] = world.time();
  s["frames"] = world.frameCount();
  s["paused"] = page->hidden;
  // The tutorial holds the character still while it shows the camera something.
  s["held"] =
      game::GameController::instance != nullptr && game::GameController::instance->_kameraHareketli;
  if (const game::PlayerController* player = game::PlayerController::instance) {
    const engine::Vec3 p = player->object().position();
    s["player"] = {p.x, p.y, p.z};
  }
  s["money"] = world.store().getInt(game::keys::kMoney);
  s["store"] = storeDigest(world.store());
  s["pulses"] = world.haptics().pulses();
  nlohmann::json tutorial;
  for (const std::string_view key : {game::keys::kHediyeParaVerildi, game::keys::kHamDeriIsleme,
                                     game::keys::kAyakkabiUretimi, game::keys::kReyonaTasi}) {
    tutorial[std::string(key)] = world.store().getInt(key);
  }
  s["tutorial"] = tutorial;
  s["canvas"] = {page->width, page->height};
  s["steps"] = page->steps;
  s["step_ms_total"] = page->stepMsTotal;
  text = s.dump();
  return text.c_str();
}

}  // namespace app

int main() {
  using namespace app;
  page = new WebGame();
  // The page has mounted the save's folder; the log stays in memory, outside it.
  page->options.save = "/save/save.db";
  page->options.log = "/tmp/shoefactory.log";
  page->options.scene = "/scenes/factory.json";
  // index.html?autoplay: the bot plays, through the joystick and the start button only.
  page->options.autoplay =
      EM_ASM_INT(return new URLSearchParams(location.search).has('autoplay') ? 1 : 0;) != 0;

  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  attributes.alpha = EM_FALSE;
  attributes.depth = EM_TRUE;
  attributes.antialias = EM_TRUE;
  attributes.preserveDrawingBuffer = EM_FALSE;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
      emscripten_webgl_create_context(kCanvas, &attributes);
  if (context <= 0) {
    EM_ASM(Module.sfFail("This browser cannot show WebGL 2, which the game needs."););
    return 1;
  }
  emscripten_webgl_make_context_current(context);

  try {
    page->session = std::make_unique<Session>(page->options);
    page->renderer = std::make_unique<render::SceneRenderer>(
        &emscripten_webgl_get_proc_address, render::GlDialect::Es30, render::findUiFont());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "shoefactory: %s\n", e.what());
    EM_ASM({ Module.sfFail("The game could not start: " + UTF8ToString($0)); }, e.what());
    return 1;
  }
  page->session->world().haptics().setBackend(pulse);

  emscripten_set_touchstart_callback(kCanvas, nullptr, EM_FALSE, onTouch);
  emscripten_set_touchmove_callback(kCanvas, nullptr, EM_FALSE, onTouch);
  emscripten_set_touchend_callback(kCanvas, nullptr, EM_FALSE, onTouch);
  emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_FALSE, onTouch);
  emscripten_set_mousedown_callback(kCanvas, nullptr, EM_FALSE, onMouse);
  // Moves and releases outside the canvas still belong to a press on it.
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onMouse);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onKey);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onBlur);
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
  EmscriptenVisibilityChangeEvent visibility;
  if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS)
    page->hidden = visibility.hidden != 0;

  page->loop = std::make_unique<FrameLoop>(*page->session, page->options, page);
  fitCanvas();
  EM_ASM(Module.sfStarted(););
  // The browser's animation frame drives the game; main returns and the page lives on.
  emscripten_set_main_loop(frame, 0, EM_FALSE);
  return 0;
}
