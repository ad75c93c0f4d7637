#pragma once
// Handles: references to scene objects and components that read null once the target is gone.
//
// A handle points at a slot of its world's handle table and remembers the slot's generation.
// Destroying the target bumps the generation, so every old handle reads null from then on,
// while the slot itself is reused. Handles are cheap to copy and never own their target.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <type_traits>
#include <vector>

#include "engine/core/assert.h"

namespace engine {

class Object;
class Component;

struct HandleSlot {
  void* target = nullptr;
  std::uint32_t generation = 0;
};

/// The world's table of handle slots. Slots have stable addresses for the table's life.
class HandleTable {
 public:
  HandleSlot* acquire(void* target);
  /// Ends the slot's current target: every handle to it reads null from now on.
  void release(HandleSlot* slot);

 private:
  std::deque<HandleSlot> slots_;
  std::vector<HandleSlot*> free_;
};

/// A reference to a scene object or a component. Reads null once the target is destroyed.
/// T is Object or a class derived from Component.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) {
    if (target != nullptr) {
      slot_ = target->handleSlot();
      generation_ = slot_->generation;
    }
  }
  Ref(T& target) : Ref(&target) {}

  template <class U>
  requires std::is_base_of_v<T, U> Ref(const Ref<U>& other)
      : slot_(other.slot()), generation_(other.generation()) {}

  T* get() const {
    if (slot_ == nullptr || slot_->generation != generation_) return nullptr;
    return static_cast<T*>(static_cast<typename Base::type*>(slot_->target));
  }
  T* operator->() const { return get(); }
  T& operator*() const {
    T* target = get();
    SF_ASSERT(target != nullptr, "a handle is dereferenced only while its target exists");
    return *target;
  }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }

  HandleSlot* slot() const { return slot_; }
  std::uint32_t generation() const { return generation_; }
  static Ref fromSlot(HandleSlot* slot, std::uint32_t generation) {
    Ref r;
    r.slot_ = slot;
    r.generation_ = generation;
    return r;
  }

 private:
  struct ObjectBase {
    using type = Object;
  };
  struct ComponentBase {
    using type = Component;
  };
  using Base = std::conditional_t<std::is_same_v<T, Object>, ObjectBase, ComponentBase>;

  HandleSlot* slot_ = nullptr;
  std::uint32_t generation_ = 0;
};

}  // namespace engine
