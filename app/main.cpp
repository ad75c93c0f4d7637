// shoefactory: the game. Opens a window when there is a display, otherwise plays headless.

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "app/desktop/window.h"
#include "app/headless.h"
#include "app/options.h"
#include "app/session.h"

namespace {

// Without a display, `make run` still shows the game working: the bot plays a minute.
int playWithoutDisplay(app::Session& session, const app::Options& options, const std::string& why) {
  // This goes to stderr because stdout carries the JSON summary.
  std::cerr << "shoefactory: no display (" << why << "): playing headless with the bot for "
            << options.seconds.value_or(60.0) << " game seconds\n";
  // The session is already built from the original options, so this copy changes only how the run
  // is driven; the scene, save, log and seed stay as the player asked.
  app::Options fallback = options;
  fallback.headless = true;
  fallback.autoplay = true;
  // An empty `seconds` means run until stopped, and here there is no window to close, so the run
  // gets a limit: none given becomes 60, while `--seconds 10` stays 10.
  fallback.seconds = options.seconds.value_or(60.0);
  if (fallback.summary.empty()) fallback.summary = "json";
  return app::runHeadless(session, fallback);
}

}  // namespace

int main(int argc, char** argv) {
  app::Options options;
  CLI::App cli{"Shoe Factory: run a shoe factory and its shop."};
  cli.add_flag("--headless", options.headless, "Play without a window");
  cli.add_flag("--autoplay", options.autoplay, "Let the bot play, through the joystick");
  cli.add_option("--seconds", options.seconds, "Game seconds to run, as fast as possible")
      ->check(CLI::PositiveNumber);
  cli.add_option("--frame-dt", options.frameDt, "Fixed frame time in seconds")
      ->check(CLI::Range(0.0001, 1.0));
  cli.add_option("--scene", options.scene, "Scene file (default: the factory level)");
  cli.add_option("--save", options.save, "Save file (default: " + app::defaultSavePath() + ")");
  cli.add_flag(
      "--fresh", options.fresh,
      "Start from a new save (the old one is kept aside; without --save, nothing is saved)");
  cli.add_option("--log", options.log, "Log file, or - for stderr (default: beside the save)");
  cli.add_option("--seed", options.seed, "Random seed (default: the scene's)");
  cli.add_option("--screenshot", options.screenshot, "Write a screenshot after --frames frames");
  cli.add_option("--frames", options.frames, "Frames before the screenshot")
      ->check(CLI::PositiveNumber);
  cli.add_option("--summary", options.summary, "Print a summary at the end")
      ->check(CLI::IsMember({"json"}));
  cli.add_option("--input", options.input, "Timeline of input events to play (JSON)");
  cli.add_option("--dump", options.dump, "Write the whole scene as JSON at the end");
  cli.add_option("--trace", options.trace,
                 "Write the economy trace (JSON lines, a record a game second) to this file");
  cli.add_flag("--audio", options.audio,
               "Play sound also when headless (a window does, unless it takes a screenshot)");
  // The macro returns from main on a bad argument or --help, so in those cases no save is opened
  // or moved aside.
  CLI11_PARSE(cli, argc, argv);

  try {
    // Built before the way to play is chosen, so a bad scene ends with code 2 in every mode. As a
    // local of the try block it is destroyed before a handler runs, so its destructor commits the
    // save and flushes the log even when the run throws.
    app::Session session(options);
    if (options.headless) {
      if (!options.screenshot.empty()) {
        std::cerr << "shoefactory: --screenshot draws in the window; drop --headless (xvfb-run "
                     "gives a display)\n";
        return 1;
      }
      return app::runHeadless(session, options);
    }
    std::string noDisplay;
    // A null window is not an error in itself: `noDisplay` then holds the reason, and the same
    // session goes on to the headless run.
    std::unique_ptr<app::Window> window = app::Window::open(options, noDisplay);
    if (!window) {
      if (!options.screenshot.empty()) {
        std::cerr << "shoefactory: --screenshot needs a display (" << noDisplay
                  << "); run it under xvfb-run\n";
        return 1;
      }
      return playWithoutDisplay(session, options, noDisplay);
    }
    // A window is played by a person, who hears it; a screenshot run is a picture only.
    app::Options windowed = options;
    if (windowed.screenshot.empty()) windowed.audio = true;
    return window->run(session, windowed);
  } catch (const app::SceneLoadError& e) {
    // SceneLoadError derives from std::exception, so its handler must come first, or a bad scene
    // would return 1 instead of 2.
    std::cerr << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "shoefactory: " << e.what() << "\n";
    return 1;
  }
}
