#include "engine/core/object.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/core/assert.h"
#include "engine/core/component.h"
#include "engine/core/world.h"

namespace engine {

namespace {

// Most objects are neither turned nor scaled against their parent, and the walks below would
// spend most of their time multiplying by 1 and turning by the identity. They skip what is
// provably a no-op, bit for bit:
// - x * 1 and x / 1 are x for every x;
// - turning v by a quaternion (±1, ±0, ±0, ±0), or by its inverse, adds v terms that are all
//   ±0, which gives v back exactly when no component of v is -0 (that may come back +0) or
//   not finite (a zero times infinity is NaN).
// The tests look at the bits; the object notes the outcome for its rotation and scale whenever
// they are set (localShape_), so each level of a walk tests only what it turns.
constexpr std::uint32_t kSign = 0x80000000u;
constexpr std::uint32_t kExponent = 0x7f800000u;
constexpr std::uint32_t kOne = 0x3f800000u;

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

bool isUnit(const Vec3& s) { return bits(s.x) == kOne && bits(s.y) == kOne && bits(s.z) == kOne; }

bool isPlainTurn(const Quat& q) {
  return ((bits(q.x) | bits(q.y) | bits(q.z)) & ~kSign) == 0 && (bits(q.w) & ~kSign) == kOne;
}

// Neither -0 nor an infinity or NaN (all exponent bits set).
bool survivesPlainTurn(float c) { return bits(c) != kSign && (bits(c) & kExponent) != kExponent; }

bool survivesPlainTurn(const Vec3& v) {
  return survivesPlainTurn(v.x) & survivesPlainTurn(v.y) & survivesPlainTurn(v.z);
}

}  // namespace

Object::Object(World& world, std::string name, std::uint64_t serial)
    : world_(&world), serial_(serial), name_(std::move(name)) {}

Object::~Object() = default;

void Object::setTag(std::string tag) {
  if (tag == tag_) return;
  std::string old = std::move(tag_);
  tag_ = std::move(tag);
  world_->tagChanged(*this, old);
}

void Object::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  ++activeChanges_;
  ++world_->activationVersion_;
  refreshActiveInHierarchy(parent_ == nullptr || parent_->activeInHierarchy_);
}

void Object::refreshActiveInHierarchy(bool parentActive) {
  const bool now = parentActive && activeSelf_;
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  touch();
  if (now) {
    for (const auto& c : components_) world_->mayStart(*c);
    world_->wakeTicks();
  }
  for (Object* c : children_) c->refreshActiveInHierarchy(now);
}

Object* Object::root() {
  Object* o = this;
  while (o->parent_ != nullptr) o = o->parent_;
  return o;
}

int Object::siblingIndex() const {
  const auto& list = parent_ != nullptr ? parent_->children_ : world_->roots_;
  const auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

void Object::setSiblingIndex(int index) {
  auto& list = parent_ != nullptr ? parent_->children_ : world_->roots_;
  const auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  const auto at = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), this);
  ++world_->hierarchyVersion_;
}

bool Object::isChildOf(const Object& ancestor) const {
  for (const Object* o = this; o != nullptr; o = o->parent_) {
    if (o == &ancestor) return true;
  }
  return false;
}

void Object::setParent(Object* parent, bool keepWorld) {
  if (parent == parent_) return;
  SF_ASSERT(parent == nullptr || parent->world_ == world_, "a parent belongs to the same world");
  if (parent != nullptr && parent->isChildOf(*this)) return;
  const Vec3 worldPos = position();
  const Quat worldRot = rotation();
  const Vec3 worldScale = lossyScale();

  auto& from = parent_ != nullptr ? parent_->children_ : world_->roots_;
  from.erase(std::remove(from.begin(), from.end(), this), from.end());
  parent_ = parent;
  auto& to = parent_ != nullptr ? parent_->children_ : world_->roots_;
  to.push_back(this);
  ++world_->hierarchyVersion_;
  // The world transform hangs off a new chain now, even when no local value changes below.
  markWorldDirty();

  if (keepWorld) {
    setPosition(worldPos);
    setRotation(worldRot);
    const Vec3 parentScale = parent_ != nullptr ? parent_->lossyScale() : Vec3(1.0f);
    Vec3 scale = worldScale;
    for (int i = 0; i < 3; ++i) {
      if (parentScale[i] != 0.0f) scale[i] /= parentScale[i];
    }
    setLocalScale(scale);
  } else {
    markTransformChanged();
  }
  refreshActiveInHierarchy(parent_ == nullptr || parent_->activeInHierarchy_);
  if (parent_ != nullptr && parent_->template_ && !template_) {
    template_ = true;
    touch();
  }
}

Object* Object::findChild(std::string_view name) const {
  for (Object* c : children_) {
    if (c->name_ == name) return c;
  }
  return nullptr;
}

std::string Object::path() const {
  if (parent_ == nullptr) return name_;
  return parent_->path() + "/" + name_;
}

void Object::markTransformChanged() {
  ++transformVersion_;
  markWorldDirty();
}

void Object::markWorldDirty() {
  if (worldDirty_) {
    // Stopping here is right because the walk that made this object dirty went all the way
    // down, and clean() only ever cleans upwards.
    for (const Object* c : children_) {
      SF_ASSERT(c->worldDirty_, "the children of a dirty object are dirty");
    }
    return;
  }
  worldDirty_ = true;
  kept_ = 0;
  ++worldVersion_;
  touch();
  for (Object* c : children_) c->markWorldDirty();
}

void Object::clean() const {
  // A clean object has clean ancestors: stop at the first one.
  for (const Object* o = this; o != nullptr && o->worldDirty_; o = o->parent_) {
    o->worldDirty_ = false;
  }
}

// The same formulas, in the same order, as working each value out from the locals up the
// chain: the kept values are bit for bit what the uncached ones were.
void Object::keepPosition() const {
  clean();
  worldPosition_ = parent_ == nullptr ? localPosition_ : parent_->transformPoint(localPosition_);
  kept_ |= kPosition;
}

void Object::keepRotation() const {
  clean();
  worldRotation_ =
      parent_ == nullptr ? localRotation_ : glm::normalize(parent_->rotation() * localRotation_);
  kept_ |= kRotation;
}

void Object::keepScale() const {
  clean();
  worldScale_ = parent_ == nullptr ? localScale_ : parent_->lossyScale() * localScale_;
  kept_ |= kScale;
}

// Setting the transform it already has leaves the version alone: physics then skips the
// object, and components re-set unchanged transforms on every step.
void Object::setLocalPosition(const Vec3& p) {
  if (sameBits(p, localPosition_)) return;
  localPosition_ = p;
  markTransformChanged();
}

void Object::setLocalRotation(const Quat& q) { setNormalizedLocalRotation(glm::normalize(q)); }

void Object::setNormalizedLocalRotation(const Quat& normalized) {
  if (sameBits(normalized, localRotation_)) return;
  localRotation_ = normalized;
  noteLocalShape();
  markTransformChanged();
}

void Object::setLocalScale(const Vec3& s) {
  if (sameBits(s, localScale_)) return;
  localScale_ = s;
  noteLocalShape();
  markTransformChanged();
}

Mat4 Object::localToWorld() const {
  if ((kept_ & kMatrix) == 0) {
    clean();
    const Mat4 m = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                   glm::scale(Mat4(1.0f), localScale_);
    localToWorld_ = parent_ != nullptr ? parent_->localToWorld() * m : m;
    kept_ |= kMatrix;
  }
  return localToWorld_;
}

Mat4 Object::worldToLocal() const { return glm::inverse(localToWorld()); }

void Object::setPosition(const Vec3& p) {
  setLocalPosition(parent_ == nullptr ? p : parent_->inverseTransformPoint(p));
}

void Object::setRotation(const Quat& q) {
  setLocalRotation(parent_ == nullptr ? q : glm::inverse(parent_->rotation()) * q);
}

// Each level is localPosition + localRotation * (localScale * p), from this object up.
Vec3 Object::transformPoint(const Vec3& local) const {
  Vec3 p = local;
  for (const Object* o = this; o != nullptr; o = o->parent_) {
    const unsigned shape = o->localShape_;
    const Vec3 scaled = (shape & kUnitScale) != 0 ? p : o->localScale_ * p;
    p = o->localPosition_ + ((shape & kPlainTurn) != 0 && survivesPlainTurn(scaled)
                                 ? scaled
                                 : o->localRotation_ * scaled);
  }
  return p;
}

// Each level is (inverse(localRotation) * (p - localPosition)) / localScale, from the root down.
Vec3 Object::inverseTransformPoint(const Vec3& world) const {
  const Vec3 inParent = parent_ != nullptr ? parent_->inverseTransformPoint(world) : world;
  const Vec3 moved = inParent - localPosition_;
  const Vec3 unrotated = (localShape_ & kPlainTurn) != 0 && survivesPlainTurn(moved)
                             ? moved
                             : glm::inverse(localRotation_) * moved;
  return (localShape_ & kUnitScale) != 0 ? unrotated : unrotated / localScale_;
}

void Object::noteLocalShape() {
  localShape_ = static_cast<std::uint8_t>((isPlainTurn(localRotation_) ? kPlainTurn : 0) |
                                          (isUnit(localScale_) ? kUnitScale : 0));
}

void Object::translate(const Vec3& delta, Space space) {
  if (space == Space::Self) {
    setPosition(position() + rotation() * delta);
  } else {
    setPosition(position() + delta);
  }
}

void Object::lookAt(const Vec3& target, const Vec3& up) {
  setRotation(lookRotation(target - position(), up));
}

Component& Object::attach(std::unique_ptr<Component> component, const ComponentType& type) {
  Component& c = *component;
  c.object_ = this;
  components_.push_back(std::move(component));
  world_->registerComponent(c, type);
  touch();
  return c;
}

void Object::touch() {
  if (watchTag_ == 0 || touchQueued_) return;
  touchQueued_ = true;
  world_->touched_.push_back(this);
}

}  // namespace engine
