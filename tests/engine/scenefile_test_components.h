#pragma once
// Small components for scene-file tests and the scene-file fuzzer: together they hold every
// kind of field that a component may list.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace engine::scenetest {

enum class Mood { Calm, Busy, Broken };
inline std::array<std::string_view, 3> enumNames(Mood) { return {"calm", "busy", "broken"}; }

class Marker : public Component {
 public:
  static constexpr std::string_view kTypeName = "Marker";
  int id = 0;

  template <class V>
  void fields(V& v) {
    v("id", id);
  }
};

class Probe : public Component {
 public:
  static constexpr std::string_view kTypeName = "Probe";
  int count = 0;
  float speed = 0.0f;
  bool on = false;
  std::string label;
  Vec2 uv{0.0f};
  Vec3 offset{0.0f};
  Vec4 color{0.0f};
  Mood mood = Mood::Calm;
  Ref<Object> target;
  Ref<Marker> marker;
  std::vector<int> numbers;
  std::vector<float> speeds;
  std::vector<bool> flags;
  std::vector<std::string> words;
  std::vector<Vec3> points;
  std::vector<Mood> moods;
  std::vector<Ref<Object>> slots;
  std::vector<Ref<Marker>> markers;

  /// What onCreate saw: references must already be bound then.
  bool created = false;
  Object* targetAtCreate = nullptr;

  template <class V>
  void fields(V& v) {
    v("count", count);
    v("speed", speed);
    v("on", on);
    v("label", label);
    v("uv", uv);
    v("offset", offset);
    v("color", color);
    v("mood", mood);
    v("target", target);
    v("marker", marker);
    v("numbers", numbers);
    v("speeds", speeds);
    v("flags", flags);
    v("words", words);
    v("points", points);
    v("moods", moods);
    v("slots", slots);
    v("markers", markers);
  }

  void onCreate() override {
    created = true;
    targetAtCreate = target.get();
  }
};

/// A row of slots that the component indexes up to `lastSlot`: a scene whose list is shorter
/// is refused at load rather than failing in play.
class SlotRow : public Component {
 public:
  static constexpr std::string_view kTypeName = "SlotRow";
  std::vector<Ref<Object>> slots;
  int lastSlot = 0;

  template <class V>
  void fields(V& v) {
    v("slots", slots);
    v("lastSlot", lastSlot);
  }

  std::string validate() const {
    if (lastSlot >= 0 && static_cast<std::size_t>(lastSlot) < slots.size()) return {};
    return "slots has " + std::to_string(slots.size()) + " entries but lastSlot is " +
           std::to_string(lastSlot);
  }
};

inline ComponentRegistry testRegistry() {
  ComponentRegistry registry;
  registry.add<Marker>();
  registry.add<Probe>();
  registry.add<SlotRow>();
  return registry;
}

}  // namespace engine::scenetest
