#pragma once
// Component types: what the world needs to create, copy, load and dump each class, made
// once per class from its `kTypeName` and `fields` list.

#include <concepts>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/fields.h"

namespace engine {

/// Which lifecycle hooks a class overrides, so the world calls only those.
enum Hook : unsigned {
  kHookPhysics = 1u << 0,
  kHookFrame = 1u << 1,
  kHookTriggerEnter = 1u << 2,
  kHookTriggerStay = 1u << 3,
  kHookTriggerExit = 1u << 4,
  kHookQuit = 1u << 5,
  /// Any of the three: the class takes trigger reports, so its object's volumes pair.
  kHookTrigger = kHookTriggerEnter | kHookTriggerStay | kHookTriggerExit,
};

struct ComponentType {
  std::string_view name;
  unsigned hooks = 0;
  std::unique_ptr<Component> (*create)() = nullptr;
  void (*copyFields)(const Component& from, Component& to) = nullptr;
  void (*remapRefs)(Component& component, const RefRemap& remap) = nullptr;
  void (*read)(Component& component, FieldReader& reader) = nullptr;
  void (*write)(Component& component, FieldWriter& writer) = nullptr;
  /// Calls the public operation `name` (no arguments) that buttons may be bound to;
  /// false when the class has no such operation.
  bool (*call)(Component& component, std::string_view name) = nullptr;
  /// The class's `std::string validate() const`, run once its scene's references are bound:
  /// non-empty text is a scene fault (e.g. a list shorter than an index the class uses).
  /// Null when the class has none.
  std::string (*validate)(const Component& component) = nullptr;
};

namespace detail {

// Finds a named operation in a class's `operations` list:
//     template <class O> static void operations(O& o) { o("StartUI", &UIController::StartUI); }
template <class T>
struct OperationCaller {
  T* target;
  std::string_view wanted;
  bool called = false;
  void operator()(std::string_view name, void (T::*op)()) {
    if (!called && name == wanted) {
      (target->*op)();
      called = true;
    }
  }
};

template <class T>
bool callOperation(Component& c, std::string_view name) {
  if constexpr (requires(OperationCaller<T> & o) { T::operations(o); }) {
    OperationCaller<T> caller{&static_cast<T&>(c), name};
    T::operations(caller);
    return caller.called;
  } else {
    return false;
  }
}

// A class overrides a hook when `&T::hook` names a member of T rather than of Component.
template <class T>
constexpr unsigned hooksOf() {
  unsigned h = 0;
  if constexpr (!std::is_same_v<decltype(&T::onPhysics), void (Component::*)()>) h |= kHookPhysics;
  if constexpr (!std::is_same_v<decltype(&T::onFrame), void (Component::*)()>) h |= kHookFrame;
  if constexpr (!std::is_same_v<decltype(&T::onTriggerEnter), void (Component::*)(Object&)>) {
    h |= kHookTriggerEnter;
  }
  if constexpr (!std::is_same_v<decltype(&T::onTriggerStay), void (Component::*)(Object&)>) {
    h |= kHookTriggerStay;
  }
  if constexpr (!std::is_same_v<decltype(&T::onTriggerExit), void (Component::*)(Object&)>) {
    h |= kHookTriggerExit;
  }
  if constexpr (!std::is_same_v<decltype(&T::onQuit), void (Component::*)()>) h |= kHookQuit;
  return h;
}

// A class opts into load-time checks by declaring `std::string validate() const`.
template <class T>
constexpr std::string (*validatorOf())(const Component&) {
  if constexpr (requires(const T& t) {
                  { t.validate() } -> std::convertible_to<std::string>;
                }) {
    return [](const Component& c) -> std::string { return static_cast<const T&>(c).validate(); };
  } else {
    return nullptr;
  }
}

}  // namespace detail

/// The type record of component class T.
template <class T>
const ComponentType& componentType() {
  static_assert(std::is_base_of_v<Component, T>);
  static const ComponentType type{
      T::kTypeName,
      detail::hooksOf<T>(),
      []() -> std::unique_ptr<Component> { return std::make_unique<T>(); },
      [](const Component& from, Component& to) {
        FieldAddressCollector collect;
        const_cast<T&>(static_cast<const T&>(from)).fields(collect);
        FieldAssigner assign{&collect.addresses};
        static_cast<T&>(to).fields(assign);
      },
      [](Component& c, const RefRemap& remap) {
        RefRemapper r{&remap};
        static_cast<T&>(c).fields(r);
      },
      [](Component& c, FieldReader& reader) { static_cast<T&>(c).fields(reader); },
      [](Component& c, FieldWriter& writer) { static_cast<T&>(c).fields(writer); },
      &detail::callOperation<T>,
      detail::validatorOf<T>(),
  };
  return type;
}

/// Component types by scene-file name. The program builds one and hands it to the loader.
class ComponentRegistry {
 public:
  template <class T>
  void add() {
    const ComponentType& t = componentType<T>();
    types_.emplace(std::string(t.name), &t);
  }
  const ComponentType* find(std::string_view name) const {
    auto it = types_.find(std::string(name));
    return it == types_.end() ? nullptr : it->second;
  }
  const std::map<std::string, const ComponentType*>& all() const { return types_; }

 private:
  std::map<std::string, const ComponentType*> types_;
};

}  // namespace engine
