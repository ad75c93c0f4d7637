#pragma once
// Tweens: timed changes of an object's position, rotation or scale toward a target.
//
// A tween reads its start value when it is started and advances in the world's frame step
// (after sequences, before navigation) by the frame's time. Moves, rotates and scales ease out
// (out-quad); a jump goes straight in x and z while y rides `jumps` arcs of height `power`.
// On its last advance a tween sets exactly its target value, then calls its completion once.
// Several tweens on one object run side by side and are applied in start order. A tween whose
// object is destroyed stops without calling back. Tweens live in a pool: starting one and
// giving it a completion allocate nothing once the pool has grown to the game's needs.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/inline_function.h"
#include "engine/core/math.h"
#include "engine/core/service_order.h"
#include "engine/core/world.h"

namespace engine {

class Tweens;

/// Called once when a tween reaches its end. Its captures must fit the inline buffer: tweens
/// start on every physics step, and a completion never allocates.
using TweenCompletion = InlineFunction<void(), 48>;

/// A handle to a pooled tween. Cheap to copy; it reads inactive once the tween has ended, was
/// killed or lost its object. Valid only while its world lives.
class Tween {
 public:
  Tween() = default;

  /// Sets what runs once when the tween reaches its end, after its end value is set. Ignored
  /// when the tween is no longer active.
  template <class F>
  Tween& onComplete(F&& completion);
  /// True while the tween is running.
  bool active() const;
  /// Stops the tween where it is, without calling its completion.
  void kill();

 private:
  friend class Tweens;
  Tween(Tweens* tweens, std::uint32_t index, std::uint32_t generation)
      : tweens_(tweens), index_(index), generation_(generation) {}

  Tweens* tweens_ = nullptr;
  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;
};

/// The world's tweens (world.tweens()).
class Tweens final : public WorldService {
 public:
  explicit Tweens(World& world);
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;
  int order() const override { return service_order::kTweens; }
  void frameStep(float dt) override;
  void objectDestroyed(Object& object) override;

  /// Moves `object`'s world position to `target` over `duration` seconds, easing out.
  Tween move(Object& object, const Vec3& target, float duration);
  /// Moves `object`'s local position to `target`, easing out.
  Tween localMove(Object& object, const Vec3& target, float duration);
  /// Turns `object`'s world rotation to the Euler angles `eulerDegrees` the shortest way.
  Tween rotate(Object& object, const Vec3& eulerDegrees, float duration);
  /// Turns `object`'s local rotation to `eulerDegrees` the shortest way.
  Tween localRotate(Object& object, const Vec3& eulerDegrees, float duration);
  /// Scales `object`'s local scale to `target`, easing out.
  Tween scale(Object& object, const Vec3& target, float duration);
  /// Takes `object`'s world position to `target` in `jumps` arcs of height `power`.
  Tween jump(Object& object, const Vec3& target, float power, int jumps, float duration);
  /// The same in `object`'s local space.
  Tween localJump(Object& object, const Vec3& target, float power, int jumps, float duration);

  /// Stops every tween of `object` without calling their completions.
  void killAll(Object& object);
  /// Tweens started and not yet ended or killed.
  std::size_t running() const { return running_; }

 private:
  friend class Tween;

  enum class Kind : std::uint8_t { Move, LocalMove, Rotate, LocalRotate, Scale, Jump, LocalJump };
  enum class State : std::uint8_t { Free, Running, Stopped };
  static constexpr std::uint32_t kNone = UINT32_MAX;

  // What every advance reads comes first; the completion, moved out once, comes last.
  struct Slot {
    Object* object = nullptr;
    // The object's handle, to notice an object freed without being reported (a tween started
    // from its own onDestroy): its list head is then gone with it. Only a tween started on an
    // object already on its way out can outlive the report (every other object is reported
    // before it goes, which stops its tweens): only those look at the handle (`watchHandle`).
    HandleSlot* handle = nullptr;
    double elapsed = 0.0;
    float duration = 0.0f;
    std::uint32_t handleGeneration = 0;
    std::uint32_t generation = 0;
    // The object's running tweens form a list through their slots; the object holds its head.
    std::uint32_t prevOfObject = kNone;
    std::uint32_t nextOfObject = kNone;
    Kind kind = Kind::Move;
    State state = State::Free;
    bool watchHandle = false;
    // Whether `completion` holds one: most tweens have none, and their last advance then
    // leaves the completion's cache line alone.
    bool hasCompletion = false;
    float power = 0.0f;
    int jumps = 0;
    Vec3 from{0.0f};
    Vec3 to{0.0f};
    Quat fromRotation = kIdentityRotation;
    Quat toRotation = kIdentityRotation;
    // A local rotate's end value as the object keeps it (toRotation normalized).
    Quat toLocalRotation = kIdentityRotation;
    TweenCompletion completion;
  };

  Tween start(Object& object, Kind kind, float duration);
  // start, with the values a move, scale or jump goes between.
  Tween between(Object& object, Kind kind, float duration, const Vec3& from, const Vec3& to);
  // Gives a started jump its height and number of arcs.
  Tween arc(Tween t, float power, int jumps);
  static bool objectAlive(const Slot& slot) {
    return !slot.watchHandle || slot.handle->generation == slot.handleGeneration;
  }
  // quatFromEuler(eulerDegrees), remembered for the last angles asked for, with its normalized
  // form (lastLocalRotation_): components start rotates to the same angles on every step.
  const Quat& rotationFor(const Vec3& eulerDegrees);
  static void apply(const Slot& slot, float progress);
  static void applyEnd(const Slot& slot);
  void stop(std::uint32_t index);
  void retire(std::uint32_t index);
  void release(std::uint32_t index);
  bool isActive(std::uint32_t index, std::uint32_t generation) const;
  void setCompletion(std::uint32_t index, std::uint32_t generation, TweenCompletion completion);

  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
  // Slot indices in start order. A slot returns to free_ only when a pass drops it from here,
  // so a reused slot never takes an older tween's place in the order.
  std::vector<std::uint32_t> order_;
  std::size_t running_ = 0;
  Vec3 lastEuler_{0.0f};
  Quat lastRotation_ = quatFromEuler(Vec3(0.0f));
  Quat lastLocalRotation_ = glm::normalize(lastRotation_);
};

template <class F>
Tween& Tween::onComplete(F&& completion) {
  TweenCompletion c(std::forward<F>(completion));
  if (tweens_ != nullptr) tweens_->setCompletion(index_, generation_, std::move(c));
  return *this;
}

}  // namespace engine
