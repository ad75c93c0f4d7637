#pragma once
// A component looked up once on an object that a tick reads every step, instead of a search
// of the object's components (a dynamic_cast each) every time.
//
// What was found is kept through a handle, and used only while it still sits on the object
// asked about: an object handed in anew (a reference field set to another object) is
// searched again, and a component that went with its object reads null. A search that found
// nothing is not kept, so a component added later is found then. Components are never
// removed from a living object and new ones go after the old, so the first of type T that
// was found stays the first.

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace game {

template <class T>
class CachedComponent {
 public:
  /// The first component of type T on `owner`, or null when `owner` is null or has none.
  T* on(const engine::Object* owner) {
    if (owner == nullptr) return nullptr;
    T* found = found_.get();
    if (found == nullptr || &found->object() != owner) {
      found = owner->getComponent<T>();
      found_ = found;
    }
    return found;
  }
  T* on(const engine::Ref<engine::Object>& owner) { return on(owner.get()); }

 private:
  engine::Ref<T> found_;
};

}  // namespace game
