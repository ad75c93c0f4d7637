#pragma once
// A one-shot particle effect (a puff, a press hit, a spray). The game plays one by copying
// an inactive template and activating the copy; the copy plays for `duration` seconds of
// game time from its start and then destroys its own object, so copies never pile up.
// A template never starts (it is inactive or a prefab), so it is never removed; an effect
// placed active in the scene plays once and goes. render/ draws the particles from age().

#include <array>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

/// How an effect's particles look and move (drawn by render/):
///   burst    small balls that fly out and shrink to nothing;
///   sparks   bright streaks along their flight that fall and go out fast;
///   mist     soft drops that drift, swell and fade;
///   puffs    round clouds that rise, swell and fade;
///   cash     little bills that leap up, tumble and fall;
///   confetti flakes in many colours that tumble and flutter down.
enum class EffectStyle { Burst, Sparks, Mist, Puffs, Cash, Confetti };

constexpr std::array<std::string_view, 6> enumNames(EffectStyle) {
  return {"burst", "sparks", "mist", "puffs", "cash", "confetti"};
}

class Effect : public Component {
 public:
  static constexpr std::string_view kTypeName = "Effect";

  /// Seconds of game time the burst plays before its object is destroyed.
  float duration = 1.0f;
  int particles = 12;
  Vec4 color{1.0f};
  /// How fast the particles fly out, in scene units per second.
  float speed = 2.0f;
  EffectStyle style = EffectStyle::Burst;

  template <class V>
  void fields(V& v) {
    v("duration", duration);
    v("particles", particles);
    v("color", color);
    v("speed", speed);
    v("style", style);
  }

  /// Seconds of game time since the effect started (time while inactive does not count).
  float age() const { return age_; }
  /// age() / duration, in [0, 1].
  float progress() const;

  void onStart() override;
  void onFrame() override;

 private:
  float age_ = 0.0f;
};

}  // namespace engine
