/*
 * Poses objects from keyframed clips that named flags switch on and off. At start each clip found
 * becomes a playback holding the index of its flag, and every frame tick moves each playback's
 * time on and has the clip write its target's local transform. Those indexes hold because flags
 * are only ever appended, never removed or reordered.
 */
#include "engine/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"

namespace engine {
namespace {

template <class T>
T sample(const std::vector<T>& keys, std::size_t i, float a) {
  // The last key has no successor, so it is returned as it is and nothing is read past the end.
  return i + 1 < keys.size() ? glm::mix(keys[i], keys[i + 1], a) : keys[i];
}

}  // namespace

std::string AnimClip::fault() const {
  // Equal neighbouring times pass. With times 0, 1, 1, 2 the pose at 1 uses the later of the two
  // keys, which gives a jump.
  if (!std::is_sorted(times.begin(), times.end())) return "times do not rise";
  const auto check = [this](const std::vector<Vec3>& channel, const char* name) -> std::string {
    if (channel.empty() || channel.size() == times.size()) return {};
    return std::string(name) + " has " + std::to_string(channel.size()) + " keys for " +
           std::to_string(times.size()) + " times";
  };
  for (const auto& f :
       {check(positions, "positions"), check(rotations, "rotations"), check(scales, "scales")}) {
    if (!f.empty()) return f;
  }
  return {};
}

void AnimClip::pose(Object& o, float time) const {
  if (times.empty()) return;
  // The key at or before `time`, and how far toward the next one it is.
  const auto after = std::upper_bound(times.begin(), times.end(), time);
  // With times 0, 2, 4 and time 3, `after` is index 2, so i is 1 and a is 0.5. Past the last key i
  // is the last index and a stays 0.
  std::size_t i = after == times.begin() ? 0 : static_cast<std::size_t>(after - times.begin()) - 1;
  float a = 0.0f;
  if (after != times.begin() && after != times.end()) {
    const float span = times[i + 1] - times[i];
    a = span > 0.0f ? (time - times[i]) / span : 1.0f;
  }
  if (!positions.empty()) o.setLocalPosition(sample(positions, i, a));
  if (!rotations.empty()) o.setLocalRotation(quatFromEuler(sample(rotations, i, a)));
  if (!scales.empty()) o.setLocalScale(sample(scales, i, a));
}

void Animator::setBool(std::string_view name, bool value) { flags_[flagIndex(name)].value = value; }

bool Animator::getBool(std::string_view name) const {
  for (const Flag& f : flags_) {
    if (f.name == name) return f.value;
  }
  return false;
}

std::size_t Animator::flagIndex(std::string_view name) {
  for (std::size_t i = 0; i < flags_.size(); ++i) {
    if (flags_[i].name == name) return i;
  }
  flags_.push_back(Flag{std::string(name), false});
  return flags_.size() - 1;
}

void Animator::onCreate() {
  for (const std::string& name : initialFlags) setBool(name, true);
}

void Animator::onStart() {
  addClipsOf(object());
  for (Object* child : object().children()) addClipsOf(*child);
}

void Animator::addClipsOf(Object& o) {
  for (const auto& c : o.components()) {
    auto* clip = detail::componentCast<AnimClip>(c.get());
    if (clip == nullptr) continue;
    // Leaving faulty clips out here lets pose() index every channel by a position in `times`
    // without checking sizes.
    if (const std::string f = clip->fault(); !f.empty()) {
      world().log().line("AnimClip " + o.path() + ": " + f + "; not played");
      continue;
    }
    Playback p;
    p.clip = Ref<AnimClip>(clip);
    // A flag that nobody has set yet is added clear, so advance() can index flags_ directly.
    p.flag = clip->flag.empty() ? kAlways : flagIndex(clip->flag);
    playbacks_.push_back(p);
  }
}

void Animator::onFrame() {
  const float dt = world().deltaTime();
  for (Playback& p : playbacks_) advance(p, dt);
}

void Animator::advance(Playback& p, float dt) {
  const bool on = p.flag == kAlways || flags_[p.flag].value;
  // A clip whose flag is clear and that has stopped already has nothing to do, whatever
  // state it is in: its own object need not be looked at.
  if (!on && !p.playing) return;
  const AnimClip* clip = p.clip.get();
  // An inactive clip keeps its time and playing state, so with its flag still set it goes on from
  // there once active again.
  if (clip == nullptr || !clip->isActiveAndEnabled()) return;
  if (!on) {
    p.playing = false;
    return;
  }
  if (!p.playing) {
    p.playing = true;
    p.ended = false;
    p.time = 0.0f;
  }
  if (p.ended) return;

  // Only a target that was never set falls back to the animator's object; one that was set and has
  // since gone does not.
  Object* target = clip->target.slot() == nullptr ? &object() : clip->target.get();
  if (target == nullptr) return;  // the target is gone
  const float duration = clip->duration();
  p.time += dt;
  if (clip->loop && duration > 0.0f) {
    // The remainder carries the overshoot over: with duration 2, time 2.2 becomes 0.2. A looping
    // clip of zero duration takes the other branch, is posed once and ends.
    p.time = std::fmod(p.time, duration);
  } else if (p.time >= duration) {
    p.time = duration;
    p.ended = true;
  }
  clip->pose(*target, p.time);
}

}  // namespace engine
