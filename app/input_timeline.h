#pragma once
// A timeline of input events played at given game seconds (--input FILE).
//
// The file is a JSON array (comments allowed) of events, in any order:
//   {"t": 1.5, "joystick": [h, v]}         joystick deflection from then on
//   {"t": 2.0, "pointer": "down", "x": 540, "y": 960}
//   {"t": 2.5, "pointer": "move", "x": 600, "y": 960}
//   {"t": 3.0, "pointer": "up"}
//   {"t": 0.1, "tap": "TapToStartButton"}  a tap on the active button of that name
// Events are applied at the start of the first frame whose game time has reached t, within a
// tolerance far below a frame for the rounding of the world's float frame times (an event at
// 0.1 s belongs to the sixth frame of 0.02 s, though the clock reads a hair under 0.1 there).

#include <string>
#include <vector>

#include "engine/core/world.h"

namespace app {

struct InputEvent {
  enum class Kind { Joystick, PointerDown, PointerMove, PointerUp, Tap };
  double t = 0.0;
  Kind kind = Kind::Joystick;
  float a = 0.0f;  // h, or pointer x
  float b = 0.0f;  // v, or pointer y
  std::string button;
};

class InputTimeline {
 public:
  /// Reads a timeline file; throws std::runtime_error with one line on a bad file.
  static InputTimeline read(const std::string& path);
  static InputTimeline parse(const std::string& text, const std::string& name);

  /// Applies every event due by `time` to the world's input (and taps buttons).
  void apply(engine::World& world, double time);
  bool finished() const { return next_ >= events_.size(); }

 private:
  std::vector<InputEvent> events_;
  std::size_t next_ = 0;
  bool pointerPressed_ = false;
  float pointerX_ = 0.0f;
  float pointerY_ = 0.0f;
};

}  // namespace app
