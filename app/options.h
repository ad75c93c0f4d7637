#pragma once
// The program's command line, parsed.

#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct Options {
  bool headless = false;
  bool autoplay = false;
  std::optional<double> seconds;  // game seconds to run; none: until stopped
  float frameDt = 1.0f / 60.0f;
  std::string scene;  // empty: the built-in default level
  std::string save;   // empty: the default save location
  bool fresh = false;
  std::string log;  // "-": stderr; empty: a file beside the save
  std::optional<std::uint64_t> seed;
  std::string screenshot;
  int frames = 1;
  std::string summary;  // "json" or empty
  std::string input;
  std::string dump;
  std::string trace;  // empty: no trace
  // Sound through the machine's sound device: --audio, and every window that takes no
  // screenshot.
  bool audio = false;
};

}  // namespace app
