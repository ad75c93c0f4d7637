#pragma once
// A fixed set of animator flags that a tick sets on every step or frame, each looked up by
// name once per animator instead of on every set.
//
// The places are kept for the animator they were found on: handed another animator (a
// reference field set anew, or the old one gone), the set starts over, and a flag is looked
// up only when it is first set, so an animator gains its flags in the order it always did.

#include <array>
#include <cstddef>
#include <string_view>

#include "engine/animator.h"
#include "engine/core/handle.h"

namespace game {

template <std::size_t N>
class AnimatorFlags {
 public:
  explicit constexpr AnimatorFlags(const std::array<std::string_view, N>& names) : names_(names) {
    places_.fill(kUnknown);
  }

  /// Sets flag `names[which]` on `animator`; nothing when `animator` is null.
  void set(engine::Animator* animator, std::size_t which, bool value) {
    if (animator == nullptr) return;
    if (of_.get() != animator) {
      of_ = animator;
      places_.fill(kUnknown);
    }
    std::size_t& place = places_[which];
    if (place == kUnknown) place = animator->flagIndex(names_[which]);
    animator->setBool(place, value);
  }

 private:
  static constexpr std::size_t kUnknown = ~std::size_t{0};

  std::array<std::string_view, N> names_;
  engine::Ref<engine::Animator> of_;
  std::array<std::size_t, N> places_{};
};

}  // namespace game
