#pragma once
// A move-only callable kept inside its own fixed buffer, so storing one never allocates.
// Used where callbacks are made at a high rate from pooled records (tween completions).
// A callable whose captures do not fit is a compile error, not a silent heap fallback.

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "engine/core/assert.h"

namespace engine {

template <class Signature, std::size_t Capacity = 48>
class InlineFunction;

template <class R, class... Args, std::size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
 public:
  InlineFunction() = default;

  template <class F>
  requires(!std::is_same_v<std::decay_t<F>, InlineFunction> &&
           std::is_invocable_r_v<R, std::decay_t<F>&, Args...>) InlineFunction(F&& f) {
    using T = std::decay_t<F>;
    static_assert(sizeof(T) <= Capacity, "the callable's captures do not fit the inline buffer");
    static_assert(alignof(T) <= alignof(std::max_align_t), "the callable is over-aligned");
    static_assert(std::is_nothrow_move_constructible_v<T>,
                  "the callable must move without throwing");
    ::new (static_cast<void*>(storage_)) T(std::forward<F>(f));
    ops_ = &kOps<T>;
  }

  InlineFunction(InlineFunction&& other) noexcept { takeFrom(other); }
  InlineFunction& operator=(InlineFunction&& other) noexcept {
    if (this != &other) {
      reset();
      takeFrom(other);
    }
    return *this;
  }
  InlineFunction(const InlineFunction&) = delete;
  InlineFunction& operator=(const InlineFunction&) = delete;
  ~InlineFunction() { reset(); }

  explicit operator bool() const { return ops_ != nullptr; }

  /// Calls the held callable; it must hold one.
  R operator()(Args... args) {
    SF_ASSERT(ops_ != nullptr, "an empty InlineFunction is never called");
    return ops_->invoke(storage_, std::forward<Args>(args)...);
  }

  /// Destroys the held callable, if any.
  void reset() {
    if (ops_ != nullptr) {
      ops_->destroy(storage_);
      ops_ = nullptr;
    }
  }

 private:
  struct Ops {
    R (*invoke)(void* self, Args&&... args);
    void (*moveTo)(void* from, void* to) noexcept;
    void (*destroy)(void* self) noexcept;
  };

  template <class T>
  static constexpr Ops kOps{
      [](void* self, Args&&... args) -> R {
        return (*static_cast<T*>(self))(std::forward<Args>(args)...);
      },
      [](void* from, void* to) noexcept {
        ::new (to) T(std::move(*static_cast<T*>(from)));
        static_cast<T*>(from)->~T();
      },
      [](void* self) noexcept { static_cast<T*>(self)->~T(); },
  };

  void takeFrom(InlineFunction& other) noexcept {
    if (other.ops_ == nullptr) return;
    other.ops_->moveTo(other.storage_, storage_);
    ops_ = other.ops_;
    other.ops_ = nullptr;
  }

  alignas(std::max_align_t) std::byte storage_[Capacity];
  const Ops* ops_ = nullptr;
};

}  // namespace engine
