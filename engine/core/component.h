#pragma once
// The Component base: what the engine calls, and when.
//
// A component is attached to one scene object, which owns it. The world calls:
//   onCreate       once, when the component exists with its fields set (after a whole scene
//                  or copy is built, so references inside it resolve);
//   onStart        once, before its first tick, when its object is first active;
//   onPhysics      every fixed step, before the physics step;
//   onTrigger*     after the physics step, for volumes on this object touching others;
//   onFrame        every frame;
//   onQuit         when the application quits;
//   onDestroy      when its object goes at the end of a frame (or the world ends).
// Ticks and reports reach only enabled components of objects active in the hierarchy,
// in creation order. Every game component derives from Component and nothing else.

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/object.h"

namespace engine {

class World;
class Sequence;
struct ComponentType;

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  Object& object() const { return *object_; }
  World& world() const { return object_->world(); }
  const ComponentType& type() const { return *type_; }
  HandleSlot* handleSlot() const { return slot_; }

  bool enabled() const { return enabled_; }
  /// Switches the component's hooks on or off; may be called at any time.
  void setEnabled(bool enabled);
  bool isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }
  bool started() const { return started_; }

  /// Runs `sequence` owned by this component: at once up to its first wait, then on later
  /// frames. It ends early when this component's object is destroyed.
  void startSequence(Sequence sequence);
  /// Ends every sequence this component started.
  void stopAllSequences();

  virtual void onCreate() {}
  virtual void onStart() {}
  virtual void onPhysics() {}
  virtual void onFrame() {}
  virtual void onTriggerEnter(Object& /*other*/) {}
  virtual void onTriggerStay(Object& /*other*/) {}
  virtual void onTriggerExit(Object& /*other*/) {}
  virtual void onQuit() {}
  virtual void onDestroy() {}

 private:
  friend class World;
  friend class Object;
  Object* object_ = nullptr;
  const ComponentType* type_ = nullptr;
  HandleSlot* slot_ = nullptr;
  bool enabled_ = true;
  bool started_ = false;
  bool created_ = false;
  bool startQueued_ = false;  // among the world's start candidates
  std::uint64_t order_ = 0;   // registration order: components start and tick in it
};

namespace detail {

// dynamic_cast<T*>(component), remembered per concrete class: whether a class is a T, and
// where in it the T lies, depends on the class alone. Component searches run on every step
// (the body a volume moves with, a component a tick reads) over objects whose components
// are mostly not the one sought, and a dynamic_cast that fails walks the class's bases
// comparing type names. Here a class met before costs one table probe. The table is per
// thread and direct-mapped on the class's type_info; a class that lands on another's entry
// takes it over, so an answer is never wrong, at worst worked out again.
template <class T>
T* componentCast(Component* component) {
  static constexpr std::ptrdiff_t kNotT = std::numeric_limits<std::ptrdiff_t>::min();
  static constexpr std::size_t kEntries = 64;
  struct Known {
    const std::type_info* type = nullptr;
    std::ptrdiff_t offset = kNotT;
  };
  thread_local Known known[kEntries];

  const std::type_info* type = &typeid(*component);
  Known& k = known[(reinterpret_cast<std::uintptr_t>(type) >> 4) % kEntries];
  char* const base = reinterpret_cast<char*>(component);
  if (k.type != type) {
    T* const t = dynamic_cast<T*>(component);
    k.type = type;
    k.offset =
        t != nullptr ? reinterpret_cast<char*>(const_cast<std::remove_cv_t<T>*>(t)) - base : kNotT;
  }
  return k.offset == kNotT ? nullptr : static_cast<T*>(static_cast<void*>(base + k.offset));
}

}  // namespace detail

template <class T>
T* Object::getComponent() const {
  for (const auto& c : components_) {
    if (T* t = detail::componentCast<T>(c.get())) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> Object::getComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_) {
    if (T* t = detail::componentCast<T>(c.get())) out.push_back(t);
  }
  return out;
}

template <class T>
T* Object::getComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = getComponent<T>()) return t;
  for (const Object* c : children_) {
    if (T* t = c->getComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
T* Object::getComponentInParent() const {
  for (const Object* o = this; o != nullptr; o = o->parent_) {
    if (T* t = o->getComponent<T>()) return t;
  }
  return nullptr;
}

}  // namespace engine
