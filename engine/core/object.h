#pragma once
// Scene objects: name, tag, active flags, hierarchy, transform and components.
//
// Objects are created, copied and destroyed through their World, which owns them. Children
// keep their order (the sibling index matters to the game). Transforms are stored local to
// the parent. World values are derived on request and kept until something above them changes:
// every object carries a dirty flag, and a dirty object always has dirty descendants and keeps
// no world value. Changing an object's local transform or its parent marks it and the clean
// part of its subtree dirty; a world query cleans the object and its ancestors, then works out
// the value asked for from the parent's (kept in turn), so a query on an unchanged object costs
// the same at any depth.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {

class World;
class Component;
class Tweens;
struct ComponentType;

enum class Space { Self, World };

// Aligned to a cache line, so that the fields laid out below by cache line stay so.
class alignas(64) Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ~Object();

  World& world() const { return *world_; }
  /// Increasing with creation: the stable order of objects and their components.
  std::uint64_t serial() const { return serial_; }
  HandleSlot* handleSlot() const { return slot_; }
  Ref<Object> ref() { return Ref<Object>(this); }

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag);
  bool compareTag(std::string_view tag) const { return tag_ == tag; }

  /// Objects marked static never move; physics keeps their volumes asleep.
  bool isStatic() const { return static_; }
  void setStatic(bool s) {
    if (s == static_) return;
    static_ = s;
    touch();
  }

  /// Physics watches the objects that bear its volumes: from then on, every change that may
  /// concern a volume (the world transform, activation, components, the static, template and
  /// destroy flags) puts the object on the world's list of changed objects, which physics
  /// takes at its next step (World::takeTouched). Objects nobody watches cost one test.
  /// `tag` (not 0) is the watcher's own number for the object, for it to find what it keeps
  /// of the object without a search; 0 ends the watch.
  void watch(std::uint16_t tag) { watchTag_ = tag; }
  std::uint16_t watchTag() const { return watchTag_; }
  /// Puts a watched object on that list (a volume's setters call it); once per step.
  void touch();

  bool activeSelf() const { return activeSelf_; }
  /// How many times the object's own active flag has changed: an observer that looks now
  /// and then sees a hide and show between two looks.
  std::uint32_t activeChanges() const { return activeChanges_; }
  /// True when this object and every ancestor are active.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);

  /// True once destroy was asked for; the object goes at the end of the frame.
  bool destroyPending() const { return destroyPending_; }
  /// True for prefab roots and everything under them: templates that never tick.
  bool isTemplate() const { return template_; }
  /// True once a component whose class takes trigger reports is attached (it stays true:
  /// components leave only with their object). Reports to other objects are skipped at once.
  bool listensToTriggers() const { return triggerHooks_ != 0; }
  /// The trigger hooks (kHookTriggerEnter, ...) that some attached component's class
  /// overrides: a report of another kind reaches no component of this object.
  unsigned triggerHooks() const { return triggerHooks_; }

  // Hierarchy.
  Object* parent() const { return parent_; }
  Object* root();
  std::size_t childCount() const { return children_.size(); }
  /// Child by sibling index; null when out of range.
  Object* child(std::size_t index) const {
    return index < children_.size() ? children_[index] : nullptr;
  }
  const std::vector<Object*>& children() const { return children_; }
  int siblingIndex() const;
  /// Moves this object to `index` among its siblings (clamped to the last place).
  void setSiblingIndex(int index);
  /// Re-parents; with `keepWorld` the world transform stays, otherwise the local one does.
  /// A null parent makes the object a root. Parenting under a descendant is ignored.
  void setParent(Object* parent, bool keepWorld = true);
  bool isChildOf(const Object& ancestor) const;
  /// First direct child with that name, or null.
  Object* findChild(std::string_view name) const;
  /// Path from the root, names joined by '/'.
  std::string path() const;

  // Local transform.
  const Vec3& localPosition() const { return localPosition_; }
  void setLocalPosition(const Vec3& p);
  const Quat& localRotation() const { return localRotation_; }
  void setLocalRotation(const Quat& q);
  Vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
  void setLocalEulerAngles(const Vec3& degrees) { setLocalRotation(quatFromEuler(degrees)); }
  const Vec3& localScale() const { return localScale_; }
  void setLocalScale(const Vec3& s);

  // World transform.
  Vec3 position() const {
    if ((kept_ & kPosition) == 0) keepPosition();
    return worldPosition_;
  }
  void setPosition(const Vec3& p);
  Quat rotation() const {
    if ((kept_ & kRotation) == 0) keepRotation();
    return worldRotation_;
  }
  void setRotation(const Quat& q);
  Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
  void setEulerAngles(const Vec3& degrees) { setRotation(quatFromEuler(degrees)); }
  /// Product of the scales up the hierarchy (exact without rotated non-uniform parents).
  Vec3 lossyScale() const {
    if ((kept_ & kScale) == 0) keepScale();
    return worldScale_;
  }
  Mat4 localToWorld() const;
  Mat4 worldToLocal() const;
  /// The full affine map (non-uniform scale under rotation included), applied level by level
  /// up the hierarchy: it costs one step per ancestor.
  Vec3 transformPoint(const Vec3& local) const;
  Vec3 inverseTransformPoint(const Vec3& world) const;
  Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }
  Vec3 forward() const { return transformDirection(Vec3(0, 0, 1)); }
  Vec3 right() const { return transformDirection(Vec3(1, 0, 0)); }
  Vec3 up() const { return transformDirection(Vec3(0, 1, 0)); }
  /// Moves by `delta`, given in this object's own axes (Space::Self) or the world's.
  void translate(const Vec3& delta, Space space = Space::Self);
  /// Turns so that forward points at `target`.
  void lookAt(const Vec3& target, const Vec3& up = Vec3(0, 1, 0));
  /// Bumped on every change of this object's local transform.
  std::uint32_t transformVersion() const { return transformVersion_; }
  /// Changes whenever this object's world transform may have changed: a caller that read the
  /// world transform and noted worldVersion() at that time sees a different worldVersion()
  /// once the world transform may have changed, whether through its own local transform, an
  /// ancestor's, or a new parent (either way of re-parenting). Setting a value the transform
  /// already has (bit for bit), moving unrelated objects, sibling order and activation leave
  /// it alone. Asking for it counts as reading the world transform: the value returned stands
  /// for the world transform as it is now, whatever was read before. Physics compares it to
  /// skip unmoved volumes.
  std::uint32_t worldVersion() const {
    if (worldDirty_) clean();
    return worldVersion_;
  }

  // Components.
  template <class T, class... Args>
  T& addComponent(Args&&... args);
  /// First component of type T (or derived from it), or null.
  template <class T>
  T* getComponent() const;
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* getComponentInParent() const;
  template <class T>
  std::vector<T*> getComponents() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  /// Adds a component made elsewhere (scene loading, copying); the world registers it.
  Component& attach(std::unique_ptr<Component> component, const ComponentType& type);

 private:
  friend class World;
  friend class Tweens;
  Object(World& world, std::string name, std::uint64_t serial);
  void refreshActiveInHierarchy(bool parentActive);
  // setLocalRotation for a rotation normalized already (glm::normalize's result).
  void setNormalizedLocalRotation(const Quat& normalized);
  void markTransformChanged();
  // Marks this object and every clean descendant dirty, dropping their kept values; each one
  // going from clean to dirty takes a new world version. A dirty object's descendants are dirty
  // already.
  void markWorldDirty();
  // Clears the dirty flag of this object and of its dirty ancestors, so that the next change
  // above reaches it; values are kept only on clean objects.
  void clean() const;
  // Work out one world value (cleaning first) and keep it.
  void keepPosition() const;
  void keepRotation() const;
  void keepScale() const;

  // What the per-step walks read of every object comes first, in two cache lines: the first
  // holds what ticks, finds and trigger reports test (handle, parent, components, flags, world
  // version); the second what walks up the hierarchy and scans of children read (children and
  // the local transform). The rest follows.
  HandleSlot* slot_ = nullptr;
  World* world_;
  Object* parent_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool static_ = false;
  bool destroyPending_ = false;
  bool template_ = false;
  std::uint8_t triggerHooks_ = 0;
  bool touchQueued_ = false;  // on the world's list of changed objects
  // World values as last worked out, each valid while its bit is in kept_. World creates and
  // copies objects by writing the local transform directly, so a new object starts dirty.
  mutable bool worldDirty_ = true;
  mutable std::uint8_t kept_ = 0;
  // What the local rotation and scale are, for the transform walks: kPlainTurn while the local
  // rotation is (±1, ±0, ±0, ±0), kUnitScale while every scale component is exactly 1. Kept
  // with every write of the local rotation or scale (setters, copies).
  std::uint8_t localShape_ = kPlainTurn | kUnitScale;
  std::uint16_t watchTag_ = 0;  // 0 while nobody watches
  std::uint32_t worldVersion_ = 0;
  static constexpr std::uint8_t kPosition = 1, kRotation = 2, kScale = 4, kMatrix = 8;
  static constexpr std::uint8_t kPlainTurn = 1, kUnitScale = 2;
  void noteLocalShape();

  // The local transform fills the rest of the second line exactly, so a walk up the chain
  // reads two lines per level.
  std::vector<Object*> children_;
  Vec3 localPosition_{0.0f};
  Quat localRotation_ = kIdentityRotation;
  Vec3 localScale_{1.0f};

  std::uint64_t serial_;
  std::uint32_t transformVersion_ = 0;
  std::uint32_t activeChanges_ = 0;
  // The first of this object's running tweens: the world's Tweens keeps them in a list through
  // its pool, with the head here so that starting one needs no lookup. None: UINT32_MAX.
  std::uint32_t tweens_ = UINT32_MAX;
  std::string name_;
  std::string tag_ = "Untagged";
  mutable Vec3 worldPosition_{0.0f};
  mutable Quat worldRotation_ = kIdentityRotation;
  mutable Vec3 worldScale_{1.0f};
  mutable Mat4 localToWorld_{1.0f};
};

}  // namespace engine
