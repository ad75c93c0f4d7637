// Runs `shoefactory --screenshot` under xvfb-run (Mesa's software GL) and checks the picture
// against the scene it was taken of: not blank, the screen's money label drawn in its
// colour where the canvas puts it, and the floor's lit colour where the camera sees it.
// Where the label and the floor should be is worked out from the scene itself (the same
// world, run for the same frames), so the check holds for any level with a UIController.
//
//   screenshot_check --game BIN --scene FILE --out PNG [--frames N] [--tap-start]
// --tap-start taps the start button (through --input) so the game panel shows.
// Exit status: 0 passed, 1 failed, 77 skipped (no xvfb-run).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "engine/camera.h"
#include "engine/core/world.h"
#include "engine/renderer.h"
#include "engine/scenefile/load_world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "game/core/UIController.h"
#include "game/game_components.h"
#include "render/font.h"
#include "render/lighting.h"
#include "render/procedural_texture.h"
#include "render/text_layout.h"

namespace {

constexpr int kSkipped = 77;
// The picture is compared with this size once, in main. The checks that follow scale by the
// picture's own width and height, so a wrong size is reported without spoiling their arithmetic.
constexpr int kWidth = 540;
constexpr int kHeight = 960;

struct Args {
  std::string game, scene, out;
  int frames = 30;
  bool tapStart = false;
};

// Shared by the timeline written for the game and by the local replay in main, so both tap at the
// same moment. At 1/60 s a frame, 0.1 s is reached after six frames, so --frames must be at least
// 7 for the tap to land.
constexpr double kTapAt = 0.1;

// The button that starts the game, by its path (its panel may not be shown yet); empty when
// the scene has none.
std::string startButton(const engine::World& world) {
  for (const engine::Button& b : world.each<engine::Button>()) {
    if (b.operation == "TapToStartButtonClick") return b.object().path();
  }
  return "";
}

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
  // Colour in 0..1 with alpha dropped. In a picture 540 wide, pixel (2, 1) starts at byte (540 +
  // 2) * 4 = 2168. There is no bounds check here, so callers stay within the picture or ask
  // inside() first.
  engine::Vec3 at(int x, int y) const {
    const unsigned char* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return engine::Vec3(p[0], p[1], p[2]) / 255.0f;
  }
  // Takes floats so the test comes before truncation: -0.5 cast to int would become column 0 and
  // pass for a visible pixel.
  bool inside(float x, float y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// Counted by check() and turned into the exit status at the end of main, so one failed check does
// not hide the results of the later ones.
int failures = 0;

void check(bool ok, const std::string& what) {
  std::cout << (ok ? "ok: " : "FAILED: ") << what << "\n";
  if (!ok) ++failures;
}

std::string findOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::filesystem::path candidate = std::filesystem::path(dir) / program;
    // The error_code overload makes a PATH entry that cannot be read count as "not here" instead
    // of throwing.
    std::error_code ec;
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate.string();
  }
  return {};
}

// Inside single quotes the shell leaves everything but the quote itself alone, so each quote
// closes the string, adds an escaped quote and opens it again: a'b becomes 'a'\''b'.
std::string shellQuoted(const std::string& s) {
  std::string q = "'";
  for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Compares channel by channel, not by overall distance: a tolerance of 0.06 allows about 15 of 255
// levels in each of red, green and blue.
bool near(const engine::Vec3& a, const engine::Vec3& b, float tolerance) {
  const engine::Vec3 d = glm::abs(a - b);
  return d.x <= tolerance && d.y <= tolerance && d.z <= tolerance;
}

void checkNotBlank(const Picture& pic) {
  std::map<int, int> counts;
  for (int y = 0; y < pic.height; y += 2) {
    for (int x = 0; x < pic.width; x += 2) {
      // Each channel is cut to 5 bits (0 to 31) and the three are packed into one key, so tiny
      // shading differences do not count as separate colours. Every second pixel in both
      // directions is enough: 129600 samples for 540 x 960.
      const engine::Vec3 c = pic.at(x, y) * 31.0f;
      ++counts[(static_cast<int>(c.x) << 10) | (static_cast<int>(c.y) << 5) |
               static_cast<int>(c.z)];
    }
  }
  int most = 0, total = 0;
  for (const auto& [colour, n] : counts) {
    most = std::max(most, n);
    total += n;
  }
  // Both conditions are needed: a flat picture with a little noise may have many colours, but one
  // of them still covers nearly everything. Of 129600 samples the commonest must stay under
  // 123120. An empty picture has no colours and fails.
  check(counts.size() >= 24 && most < total * 95 / 100,
        "the picture is not blank (" + std::to_string(counts.size()) +
            " colours, the commonest on " + std::to_string(100 * most / std::max(total, 1)) + "%)");
}

void checkMoneyLabel(const Picture& pic, engine::World& world) {
  const game::UIController* ui = game::UIController::instance(world);
  if (ui == nullptr) {
    check(false, "the scene has a UIController for the money labels");
    return;
  }
  const engine::Text* label = nullptr;
  // The later match wins, so when both labels are active the game panel's is the one checked.
  for (const engine::Text* t : {ui->tapToStartScoreText.get(), ui->gamePlayScoreText.get()}) {
    if (t != nullptr && t->object().activeInHierarchy() && !t->text().empty()) label = t;
  }
  const engine::Canvas* canvas = label != nullptr ? engine::canvasOf(label->object()) : nullptr;
  if (canvas == nullptr || canvas->mode != engine::CanvasMode::Screen) {
    check(false, "a money label is shown on a screen canvas");
    return;
  }
  const std::string fontPath = render::findUiFont();
  if (fontPath.empty()) {
    check(false, "the UI font is installed (fonts-dejavu-core)");
    return;
  }
  const render::Font font = render::loadFont(fontPath);
  render::TextBlock block;
  render::layoutText(font.face, label->text(), label->alignment, block);
  // Starts as an inverted box, so the first glyph sets both corners and the others widen it to the
  // union of all the ink.
  engine::Vec2 inkMin(1e9f), inkMax(-1e9f);
  for (const render::GlyphQuad& q : block.quads) {
    inkMin = glm::min(inkMin, q.min);
    inkMax = glm::max(inkMax, q.max);
  }
  const engine::ScreenFit fit =
      canvas->fit(static_cast<float>(pic.width), static_cast<float>(pic.height));
  // Turns layout coordinates into picture pixels: the element's own scale, then the font size,
  // then the fit of the canvas to the window. The origin below goes through the same fit, so the
  // two agree.
  const engine::Vec2 scale = canvas->elementScale(label->object()) * label->fontSize * fit.scale;
  const engine::Vec2 origin = fit.toWindow(canvas->screenPoint(label->object()));
  // Canvas y grows upward, the picture's downward.
  const int x0 = static_cast<int>(origin.x + inkMin.x * scale.x),
            x1 = static_cast<int>(origin.x + inkMax.x * scale.x);
  // The ink's upper edge gives the smaller row: with the origin at row 100 and ink from -5 to 20
  // pixels, the box spans rows 80 to 105.
  const int y0 = static_cast<int>(origin.y - inkMax.y * scale.y),
            y1 = static_cast<int>(origin.y - inkMin.y * scale.y);
  const engine::Vec3 colour(label->color);
  int inBox = 0, matchesInBox = 0, matchesElsewhere = 0;
  for (int y = 0; y < pic.height; ++y) {
    for (int x = 0; x < pic.width; ++x) {
      const bool match = near(pic.at(x, y), colour, 0.06f);
      if (x >= x0 && x <= x1 && y >= y0 && y <= y1) {
        ++inBox;
        matchesInBox += match ? 1 : 0;
      } else {
        matchesElsewhere += match ? 1 : 0;
      }
    }
  }
  const double boxShare = inBox > 0 ? static_cast<double>(matchesInBox) / inBox : 0.0;
  const double elsewhereShare =
      static_cast<double>(matchesElsewhere) / std::max(pic.width * pic.height - inBox, 1);
  std::ostringstream what;
  what << "the money label \"" << label->text() << "\" is drawn in its colour at (" << x0 << ", "
       << y0 << ")-(" << x1 << ", " << y1 << "): " << static_cast<int>(boxShare * 100)
       << "% of its box, " << static_cast<int>(elsewhereShare * 1000) / 10.0 << "% elsewhere";
  // Glyph strokes fill just part of their box, hence the low 12%. The comparison with the rest of
  // the picture rejects a background of the same colour: 20% in the box passes with 4% elsewhere
  // but not with 5%. A box wholly outside the picture has no pixels and fails.
  check(inBox > 0 && boxShare >= 0.12 && boxShare > 4 * elsewhereShare, what.str());
}

// The floor is the widest horizontal box or plane drawn in the scene.
const engine::Renderer* findFloor(const engine::World& world) {
  const engine::Renderer* floor = nullptr;
  float best = 0.0f;
  world.forEachObject([&](const engine::Object& o) {
    if (!o.activeInHierarchy() || o.isTemplate() || engine::canvasOf(o) != nullptr) return;
    const auto* r = o.getComponent<engine::Renderer>();
    if (r == nullptr || !r->enabled() ||
        (r->shape != engine::RenderShape::Box && r->shape != engine::RenderShape::Plane))
      return;
    // Accepts a tilt of up to about 8 degrees, and an upside-down object too, because the sign is
    // dropped.
    if (glm::abs(o.up().y) < 0.99f) return;
    const engine::Vec3 s = r->size * o.lossyScale();
    // Width is judged by footprint area. The absolute value copes with mirrored scales, a zero
    // area is never chosen, and of two equal areas the first visited stays.
    if (std::abs(s.x * s.z) > best) {
      best = std::abs(s.x * s.z);
      floor = r;
    }
  });
  return floor;
}

void checkFloor(const Picture& pic, const engine::World& world) {
  const engine::Renderer* floor = findFloor(world);
  const engine::Camera* camera = engine::mainCamera(world);
  if (floor == nullptr || camera == nullptr) {
    check(false, "the scene has a camera and a floor");
    return;
  }
  const engine::Object& o = floor->object();
  const engine::Vec3 size = floor->size * o.lossyScale();
  // A box is centred on its position, so its surface lies half its height above: 0.2 high at y = 0
  // gives 0.1. A plane has no thickness to add.
  const float top =
      o.position().y + (floor->shape == engine::RenderShape::Box ? 0.5f * std::abs(size.y) : 0.0f);
  const engine::Vec3 expected = render::Lighting{}.shade(floor->color, engine::Vec3(0, 1, 0));
  const bool textured = render::textureLayer(floor->texture) >= 0;
  int seen = 0, matching = 0;
  constexpr int kGrid = 40;
  for (int i = 0; i < kGrid; ++i) {
    for (int k = 0; k < kGrid; ++k) {
      // Samples sit at cell centres, and the factor 0.9 below pulls them in from the rim: the
      // first is at -0.4875 * 0.9, about -0.44 of the size, so edge pixels do not blur the result.
      const engine::Vec3 local((i + 0.5f) / kGrid - 0.5f, 0.0f, (k + 0.5f) / kGrid - 0.5f);
      engine::Vec3 point = o.transformPoint(local * floor->size * 0.9f);
      point.y = top;
      const auto px = camera->worldToScreen(point, static_cast<float>(pic.width),
                                            static_cast<float>(pic.height));
      // Points the camera cannot place or that fall outside the picture are left out of both
      // counts, so a floor larger than the view is not penalised.
      if (!px || !pic.inside(px->x, px->y)) continue;
      ++seen;
      const engine::Vec3 c = pic.at(static_cast<int>(px->x), static_cast<int>(px->y));
      if (textured) {
        // A pattern darkens the colour in places; the hue stays.
        const float k2 = glm::dot(c, expected) / std::max(glm::dot(expected, expected), 1e-6f);
        // k2 is the brightness that brings the expected colour closest to the pixel. For expected
        // (0.8, 0.6, 0.4) and pixel (0.4, 0.3, 0.2) it is 0.58 / 1.16 = 0.5, and the pixel then
        // matches exactly. A different hue leaves a remainder that near() rejects.
        matching += (k2 > 0.45f && k2 < 1.08f && near(c, expected * k2, 0.07f)) ? 1 : 0;
      } else {
        matching += near(c, expected, 0.055f) ? 1 : 0;
      }
    }
  }
  std::ostringstream what;
  what << "the floor " << o.path() << " shows its lit colour ("
       << static_cast<int>(expected.x * 255) << ", " << static_cast<int>(expected.y * 255) << ", "
       << static_cast<int>(expected.z * 255) << ") at " << matching << " of " << seen
       << " points the camera sees";
  // Other objects may stand on the floor and hide it, so 30% of the visible points suffice. At
  // least 12 must be visible, or a few lucky pixels could decide.
  check(seen >= 12 && matching * 10 >= seen * 3, what.str());
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  for (int i = 1; i < argc; ++i) {
    const std::string key = argv[i];
    const std::string value = i + 1 < argc ? argv[i + 1] : "";
    // Handled before the other options because it takes no value; falling through would swallow
    // the next argument.
    if (key == "--tap-start") {
      args.tapStart = true;
      continue;
    }
    if (key == "--game")
      args.game = value;
    else if (key == "--scene")
      args.scene = value;
    else if (key == "--out")
      args.out = value;
    else if (key == "--frames")
      args.frames = std::atoi(value.c_str());
    ++i;
  }
  if (args.game.empty() || args.scene.empty() || args.out.empty()) {
    std::cerr
        << "usage: screenshot_check --game BIN --scene FILE --out PNG [--frames N] [--tap-start]\n";
    return 1;
  }
  const std::string xvfb = findOnPath("xvfb-run");
  if (xvfb.empty()) {
    std::cout << "xvfb-run is not installed (scripts/install-deps installs it): skipped\n";
    return kSkipped;
  }

  // The same world, run for the same frames with the same input, says where things should be.
  const std::unique_ptr<engine::World> built =
      engine::scenefile::loadWorld(args.scene, game::gameRegistry());
  engine::World& world = *built;

  std::string timeline;
  std::string button;
  if (args.tapStart) {
    // The game panel rather than the start screen: tap start, as a player would.
    button = startButton(world);
    check(!button.empty(), "the scene has a start button");
    if (button.empty()) return 1;
    timeline = args.out + ".input.json";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // game starts and reads it.
    std::ofstream(timeline) << "[{\"t\": " << kTapAt << ", \"tap\": \"" << button << "\"}]\n";
  }

  // A picture left by an earlier run would otherwise be checked if the game wrote none.
  std::filesystem::remove(args.out);
  std::string command = shellQuoted(xvfb) + " -a -s '-screen 0 1280x1024x24' " +
                        shellQuoted(args.game) + " --scene " + shellQuoted(args.scene) +
                        " --fresh --log - --screenshot " + shellQuoted(args.out) + " --frames " +
                        std::to_string(args.frames);
  if (!timeline.empty()) command += " --input " + shellQuoted(timeline);
  // Flushed so the command appears ahead of the output of the child process.
  std::cout << command << "\n" << std::flush;
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  // In a sanitizer build the GL driver is unloaded at exit before the leak check runs, so
  // what it keeps cannot be told from the game's own; the headless tests check the game's.
  const char* asan = std::getenv("ASAN_OPTIONS");
  // Appended to the caller's options rather than replacing them; a later setting overrides an
  // earlier one.
  setenv("ASAN_OPTIONS", (std::string(asan != nullptr ? asan : "") + ":detect_leaks=0").c_str(), 1);
  const int status = std::system(command.c_str());
  check(status == 0, "the game ran and exited with status 0");
  if (status != 0) return 1;

  Picture pic;
  int channels = 0;
  // Asking for 4 channels makes the loader expand whatever the file holds to RGBA, which is the
  // layout Picture::at() indexes.
  std::unique_ptr<unsigned char, void (*)(void*)> pixels(
      stbi_load(args.out.c_str(), &pic.width, &pic.height, &channels, 4), stbi_image_free);
  check(pixels != nullptr, "the screenshot " + args.out + " is a PNG");
  if (!pixels) return 1;
  pic.rgba.assign(pixels.get(),
                  pixels.get() + static_cast<std::size_t>(pic.width) * pic.height * 4);
  check(pic.width == kWidth && pic.height == kHeight,
        "the picture is " + std::to_string(pic.width) + " x " + std::to_string(pic.height) +
            " (portrait 540 x 960)");

  bool tapped = button.empty();
  for (int i = 0; i < args.frames; ++i) {
    // The tap comes before the frame is run, as a timeline's events do, and the small slack
    // absorbs rounding in the summed frame times. With no button, tapped starts out true and this
    // is skipped.
    if (!tapped && world.time() + 1e-9 >= kTapAt) {
      check(engine::clickButton(world, button), "the start button " + button + " takes the tap");
      tapped = true;
    }
    // The step must equal the game's frame time in a screenshot run, or moving things and the
    // money shown would drift apart from the picture. The command passes no frame time, so the
    // game uses its default.
    world.frame(1.0f / 60.0f);
  }

  checkNotBlank(pic);
  checkMoneyLabel(pic, world);
  checkFloor(pic, world);
  // The whole program counts as one test, so the summary says 1 failed however many checks did.
  std::cout << (failures == 0 ? "1 passed, 0 failed\n" : "0 passed, 1 failed\n");
  return failures == 0 ? 0 : 1;
}
