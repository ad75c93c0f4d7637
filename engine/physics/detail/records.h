#pragma once
// What the physics service keeps for each registered volume and body, and the lists that
// hold them by proxy.

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/detail/ancestry.h"
#include "engine/physics/detail/backend.h"
#include "engine/physics/detail/collider_info.h"
#include "engine/physics/detail/shape_size.h"
#include "engine/physics/detail/transform_chain.h"
#include "engine/physics/volume.h"

namespace engine {

class Body;

/// What an object's components say about its volumes' pairs.
struct ObjectTraits {
  bool listens = false;
  bool ownTrigger = false;

  static ObjectTraits of(const Object& o) {
    ObjectTraits t;
    for (const auto& c : o.components()) {
      if (c->type().hooks & kHookTrigger) t.listens = true;
      if (const auto* v = detail::componentCast<const Volume>(c.get()); v && v->isTrigger()) {
        t.ownTrigger = true;
      }
    }
    return t;
  }

  /// Looks again when `stale` says so or the object's components came or went since `seen`.
  void refresh(bool& stale, std::size_t& seen, const Object& o) {
    if (!stale && seen == o.components().size()) return;
    *this = of(o);
    seen = o.components().size();
    stale = false;
  }
};

/// Where a volume's shape is: out of the world, a collider of its own, or a part of its
/// object's dynamic body.
enum class Place { Out, World, InBody };

// What the per-step check of an unchanged volume reads comes first, then what placing a moved
// one needs, then its collider's rules and trigger places: a thousand items moved every step
// touch the first five cache lines of their records and no more.
struct alignas(64) VolumeRecord {
  Volume* volume = nullptr;
  Object* object = nullptr;
  Place place = Place::Out;
  int body = -1;  // the proxy of a Body on the same object, or -1
  bool refreshTraits = true;
  // Fields and object state as last applied.
  bool appliedTrigger = false;
  bool appliedStatic = false;  // the object's static flag when the collider joined
  bool shaped = false;         // the backend has a shape of worldSize for it
  Shape appliedShape = Shape::Box;
  Vec3 appliedSize{0.0f};
  Vec3 appliedCenter{0.0f};
  std::size_t seenComponents = 0;
  bool moverStale = true;  // info.mover is to be looked for again (a body came or went)
  VolumeHandle handle;
  TransformChain chain;
  Vec3 appliedScale{0.0f};
  Ancestry ancestry;  // the ancestors info.mover was found among
  ColliderInfo info;
  ShapeSize worldSize;
  Vec3 offset{0.0f};  // the centre in the object's axes, scaled
  int order = 0;      // the volume's index among its object's components
  ObjectTraits traits;

  /// Notes the volume's fields and its object's world transform as now applied.
  void remember() {
    appliedShape = volume->shape();
    appliedSize = volume->size();
    appliedCenter = volume->center();
    appliedTrigger = volume->isTrigger();
    chain.take(*object);
  }
};

struct BodyRecord {
  Body* body = nullptr;
  Object* object = nullptr;
  BodyHandle handle;
  std::vector<int> volumes;  // proxies of the object's volumes, in component order
  ColliderInfo info;
  bool dynamic = false;
  bool inWorld = false;
  bool rebuild = true;      // its parts are to be given to the backend again
  Vec3 centerOfMass{0.0f};  // in the object's axes, scaled
  TransformChain chain;
  std::size_t seenComponents = 0;
  ObjectTraits traits;
  bool refreshTraits = true;
};

/// Records by proxy; a freed proxy is handed out again.
template <class R>
class RecordList {
 public:
  int add() {
    if (!free_.empty()) {
      const int id = free_.back();
      free_.pop_back();
      list_[static_cast<std::size_t>(id)] = std::make_unique<R>();
      return id;
    }
    list_.push_back(std::make_unique<R>());
    return static_cast<int>(list_.size() - 1);
  }
  void remove(int id) {
    list_[static_cast<std::size_t>(id)].reset();
    free_.push_back(id);
  }
  /// The record of proxy `id`; null for -1 or a freed proxy.
  R* at(int id) const {
    if (id < 0 || static_cast<std::size_t>(id) >= list_.size()) return nullptr;
    return list_[static_cast<std::size_t>(id)].get();
  }
  /// One past the highest proxy handed out.
  std::size_t size() const { return list_.size(); }

 private:
  std::vector<std::unique_ptr<R>> list_;
  std::vector<int> free_;
};

}  // namespace engine
