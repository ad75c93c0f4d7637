#include "app/input_timeline.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "engine/ui/button.h"

namespace app {
namespace {

// The index is the event's place in the file, counted from 0, because sorting happens only after
// all events are read.
[[noreturn]] void fail(const std::string& name, std::size_t index, const std::string& what) {
  throw std::runtime_error(name + ": /" + std::to_string(index) + ": " + what);
}

double number(const nlohmann::json& e, const char* key, const std::string& name, std::size_t i) {
  auto it = e.find(key);
  if (it == e.end() || !it->is_number())
    fail(name, i, std::string("expected a number \"") + key + "\"");
  return it->get<double>();
}

// How far short of an event's time a frame's time may fall and still count as reaching it.
// The world sums float frame times, each rounded by at most one part in 2^24 of itself, so
// its clock can trail the sum of the frame times as written by that share of the time gone
// by; twice that share is a margin that stays far below a frame for any run of hours.
double reachTolerance(double time) { return std::ldexp(time, -23) + 1e-9; }

}  // namespace

InputTimeline InputTimeline::read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot open the input timeline");
  std::stringstream text;
  text << in.rdbuf();
  return parse(text.str(), path);
}

InputTimeline InputTimeline::parse(const std::string& text, const std::string& name) {
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text, nullptr, true, true);
  } catch (const nlohmann::json::parse_error& e) {
    throw std::runtime_error(name + ": " + e.what());
  }
  if (!doc.is_array()) throw std::runtime_error(name + ": expected an array of events");
  InputTimeline timeline;
  for (std::size_t i = 0; i < doc.size(); ++i) {
    const auto& e = doc[i];
    if (!e.is_object()) fail(name, i, "expected an event object");
    InputEvent ev;
    ev.t = number(e, "t", name, i);
    if (auto j = e.find("joystick"); j != e.end()) {
      if (!j->is_array() || j->size() != 2 || !(*j)[0].is_number() || !(*j)[1].is_number()) {
        fail(name, i, "\"joystick\" must be [h, v]");
      }
      ev.kind = InputEvent::Kind::Joystick;
      ev.a = std::clamp((*j)[0].get<float>(), -1.0f, 1.0f);
      ev.b = std::clamp((*j)[1].get<float>(), -1.0f, 1.0f);
    } else if (auto p = e.find("pointer"); p != e.end()) {
      const std::string what = p->is_string() ? p->get<std::string>() : "";
      if (what == "down" || what == "move") {
        ev.kind = what == "down" ? InputEvent::Kind::PointerDown : InputEvent::Kind::PointerMove;
        ev.a = static_cast<float>(number(e, "x", name, i));
        ev.b = static_cast<float>(number(e, "y", name, i));
      } else if (what == "up") {
        ev.kind = InputEvent::Kind::PointerUp;
      } else {
        fail(name, i, "\"pointer\" must be \"down\", \"move\" or \"up\"");
      }
    } else if (auto b = e.find("tap"); b != e.end()) {
      if (!b->is_string()) fail(name, i, "\"tap\" must name a button");
      ev.kind = InputEvent::Kind::Tap;
      ev.button = b->get<std::string>();
    } else {
      fail(name, i, "an event needs \"joystick\", \"pointer\" or \"tap\"");
    }
    timeline.events_.push_back(std::move(ev));
  }
  std::stable_sort(timeline.events_.begin(), timeline.events_.end(),
                   [](const InputEvent& x, const InputEvent& y) { return x.t < y.t; });
  return timeline;
}

void InputTimeline::apply(engine::World& world, double time) {
  engine::Input& input = world.input();
  bool pointerEvent = false;
  const double reached = time + reachTolerance(time);
  while (next_ < events_.size() && events_[next_].t <= reached) {
    const InputEvent& e = events_[next_++];
    switch (e.kind) {
      case InputEvent::Kind::Joystick:
        input.horizontal = e.a;
        input.vertical = e.b;
        break;
      case InputEvent::Kind::PointerDown:
      case InputEvent::Kind::PointerMove:
        pointerPressed_ = true;
        pointerX_ = e.a;
        pointerY_ = e.b;
        pointerEvent = true;
        input.setPointer(true, pointerX_, pointerY_);
        break;
      case InputEvent::Kind::PointerUp:
        pointerPressed_ = false;
        pointerEvent = true;
        input.setPointer(false, pointerX_, pointerY_);
        break;
      case InputEvent::Kind::Tap:
        if (!engine::clickButton(world, e.button)) {
          world.log().line("input: no active button named " + e.button);
        }
        break;
    }
  }
  // Without a new pointer event the pointer's state carries on (its edges clear).
  if (!pointerEvent) input.setPointer(pointerPressed_, pointerX_, pointerY_);
}

}  // namespace app
