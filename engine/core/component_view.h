#pragma once
// The live components of one type in a world, walked in a range-for (World::each<T>()).
//
// Live means on an object that is neither a template (prefab) nor asked to be destroyed;
// whether the object is active, or the component enabled, is left to the caller, since finds
// want one and tools want both. The walk goes by object in creation order and, on each object,
// by the order its components were added, so it visits what a scene file lists in the order
// the file lists it. It keeps places, not iterators: objects made during the walk are visited
// too, at the end.

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {

template <class T>
class ComponentView {
 public:
  using Objects = std::vector<std::unique_ptr<Object>>;

  class iterator {
   public:
    using value_type = T;
    using difference_type = std::ptrdiff_t;

    iterator() = default;
    T& operator*() const { return *current_; }
    T* operator->() const { return current_; }
    iterator& operator++() {
      ++component_;
      settle();
      return *this;
    }
    void operator++(int) { ++*this; }
    bool operator==(std::default_sentinel_t) const { return current_ == nullptr; }

   private:
    friend class ComponentView;
    explicit iterator(const Objects& objects) : objects_(&objects) { settle(); }
    // Moves on from the current place to the next live T, or to the end.
    void settle() {
      for (; object_ < objects_->size(); ++object_, component_ = 0) {
        const Object& o = *(*objects_)[object_];
        if (o.isTemplate() || o.destroyPending()) continue;
        const auto& components = o.components();
        for (; component_ < components.size(); ++component_) {
          if (T* t = detail::componentCast<T>(components[component_].get())) {
            current_ = t;
            return;
          }
        }
      }
      current_ = nullptr;
    }

    const Objects* objects_ = nullptr;
    std::size_t object_ = 0;
    std::size_t component_ = 0;
    T* current_ = nullptr;
  };

  explicit ComponentView(const Objects& objects) : objects_(objects) {}
  iterator begin() const { return iterator(objects_); }
  std::default_sentinel_t end() const { return {}; }
  /// Every live T, in walk order.
  std::vector<T*> all() const {
    std::vector<T*> found;
    for (T& t : *this) found.push_back(&t);
    return found;
  }

 private:
  const Objects& objects_;
};

}  // namespace engine
