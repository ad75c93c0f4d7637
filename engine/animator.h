#pragma once
// The animator: boolean flags set by name, and the keyframed clips that they play.
//
// Flags are what the game sets ("run", "carryidle", "runforward"); a flag never set reads
// false. Setting a flag that exists costs a short search and no allocation.
//
// A clip (AnimClip) is found at start on the animator's object or on one of its direct
// children, in that order, so a truck's drive is a child "Drive" of the truck. It plays
// while its flag is set: every frame its time grows by the frame time and its target's
// local transform is set from the keys. The flag going from clear to set restarts it at 0;
// clearing the flag stops it where it is, and the target keeps that pose. A looping clip
// wraps at its last key; a once clip holds its last key until the flag is cleared and set
// again. A clip with an empty flag plays from the start, always.
//
// The truck's drive is a once clip on "runforward": the truck leaves and comes back so that
// its unload trigger enters the zone, where the game clears the flag itself; the last key is
// the parked pose, held if the flag stays set.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {

/// Keyframes of one object's local position, rotation (Euler degrees) and scale. Each
/// channel is either empty (not animated) or holds one key per entry of `times`, which
/// rise. Values between keys are linear (rotations as Euler angles, so a key may turn more
/// than half a circle); before the first key and after the last the end keys hold.
class AnimClip : public Component {
 public:
  static constexpr std::string_view kTypeName = "AnimClip";

  /// The animator flag that plays it; empty plays it always.
  std::string flag;
  /// The object it moves; unset moves the animator's object.
  Ref<Object> target;
  bool loop = false;
  std::vector<float> times;
  std::vector<Vec3> positions;
  std::vector<Vec3> rotations;
  std::vector<Vec3> scales;

  template <class V>
  void fields(V& v) {
    v("flag", flag);
    v("target", target);
    v("loop", loop);
    v("times", times);
    v("positions", positions);
    v("rotations", rotations);
    v("scales", scales);
  }

  /// Seconds from 0 to the last key; 0 without keys.
  float duration() const { return times.empty() ? 0.0f : times.back(); }
  /// The first fault that keeps the clip from playing, empty when it plays: times that do
  /// not rise, or a channel whose key count is not that of `times`.
  std::string fault() const;
  /// Sets `object`'s local transform to the clip's pose at `time` seconds (no wrapping).
  void pose(Object& object, float time) const;
};

class Animator : public Component {
 public:
  static constexpr std::string_view kTypeName = "Animator";

  /// Flags that are set from creation on.
  std::vector<std::string> initialFlags;

  template <class V>
  void fields(V& v) {
    v("initialFlags", initialFlags);
  }

  /// Sets flag `name`; the first set of a new name adds it. Clips see it on the next frame
  /// tick of this animator.
  void setBool(std::string_view name, bool value);
  /// The place of flag `name`, for setting it without a search by name: the first ask for a
  /// new name adds it, clear. A place stays the flag's for this animator's life.
  std::size_t flagIndex(std::string_view name);
  /// Sets the flag at `index`, a place that flagIndex() gave.
  void setBool(std::size_t index, bool value) { flags_[index].value = value; }
  /// Flag `name`; false when it was never set.
  bool getBool(std::string_view name) const;
  /// Number of clips found at start.
  std::size_t clipCount() const { return playbacks_.size(); }

  void onCreate() override;
  void onStart() override;
  void onFrame() override;

 private:
  struct Flag {
    std::string name;
    bool value = false;
  };
  struct Playback {
    Ref<AnimClip> clip;
    // Index into flags_, or kAlways for a clip without a flag.
    std::size_t flag = 0;
    float time = 0.0f;
    // The flag was set on the last frame tick (a clear-to-set change restarts the clip).
    bool playing = false;
    // A once clip that has been posed at its end: it leaves its target alone from then on.
    bool ended = false;
  };
  static constexpr std::size_t kAlways = ~std::size_t{0};

  void addClipsOf(Object& o);
  void advance(Playback& playback, float dt);

  std::vector<Flag> flags_;
  std::vector<Playback> playbacks_;
};

}  // namespace engine
