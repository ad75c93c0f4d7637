#pragma once
// What the physics service asks of its collision backend, in engine types only: a shape and
// a pose for each volume, a simulated body for each dynamic Body, solid contacts, and the
// bounds and exact overlap test that the trigger machinery needs.
//
// The service keeps a handle for each volume and body and gives it back; only the backend
// knows what stands behind one. bullet/ implements this class with Bullet; another build
// swaps the backend by implementing it again, and nothing on the service's side changes.
// Trigger pairs are the service's own (triggers/): a trigger volume is a shape and a pose
// here, and never enters the backend's contact world.

#include <cstddef>
#include <memory>

#include "engine/core/math.h"

namespace engine {

class Body;
struct ColliderInfo;
struct ShapeSize;

// What a handle stands for; only the backend defines them. A handle points at its own, so
// the backend needs no table to look it up in.
struct BackendVolume;
struct BackendBody;

/// A volume's shape and its own collision object, used while it is not part of a body.
struct VolumeHandle {
  BackendVolume* objects = nullptr;
};

/// A body's compound of solid volumes and its simulated body.
struct BodyHandle {
  BackendBody* objects = nullptr;
};

/// Either collision object, as the trigger machinery names the two ends of a pair.
struct ColliderHandle {
  BackendVolume* volume = nullptr;
  BackendBody* body = nullptr;
  static ColliderHandle of(VolumeHandle v) { return {v.objects, nullptr}; }
  static ColliderHandle of(BodyHandle b) { return {nullptr, b.objects}; }
};

/// Where a collision object stands: its shape's world centre and rotation.
struct Pose {
  Vec3 center{0.0f};
  Quat rotation = kIdentityRotation;
};

/// World-space bounds of a collision object. The backend writes them where the service keeps
/// them (ColliderInfo::bounds), each corner on a 16-byte boundary as Bullet's vectors are:
/// copied through a returned value, or packed, the copy read a corner in other parts than it
/// had been written in, and waited for the stores to reach the cache; a step of a thousand
/// moved volumes took a fifth longer.
struct Bounds {
  alignas(16) Vec3 lo{0.0f};
  alignas(16) Vec3 hi{0.0f};
};

class PhysicsBackend {
 public:
  PhysicsBackend();
  ~PhysicsBackend();
  PhysicsBackend(const PhysicsBackend&) = delete;
  PhysicsBackend& operator=(const PhysicsBackend&) = delete;

  /// A new volume, with no shape yet and out of the contact world. Touches no world, so it
  /// may be called during trigger reports.
  VolumeHandle addVolume();
  /// Forgets the volume; it must have left the contact world and every body.
  void removeVolume(VolumeHandle volume);
  /// Makes the volume's shape for `size`, in place when it already has one of that kind.
  /// Returns true when the kind changed: a volume in the contact world must then leave and
  /// join again, so that no pair keeps an algorithm made for the old shape.
  bool setShape(VolumeHandle volume, const ShapeSize& size);
  /// Puts the volume's collision object where its shape stands in the world.
  void setPose(VolumeHandle volume, const Pose& pose);
  /// The volume's collision object takes part as `info` has it (static, kinematic or a
  /// trigger); a solid one enters the contact world. `info` stays the backend's view of the
  /// collider's pair rules until leave(); its bounds are set to the collider's.
  void join(VolumeHandle volume, ColliderInfo& info);
  /// The volume stops taking part; its solid pairs go with it.
  void leave(VolumeHandle volume);
  /// Puts a volume that takes part where its shape stands now (its shape may have been
  /// resized too): the contact world follows. `bounds` is set to the collider's new bounds.
  void move(VolumeHandle volume, const Pose& pose, Bounds& bounds);

  /// A new body, with no parts and out of the contact world.
  BodyHandle addBody();
  /// Forgets the body; it must have left the contact world.
  void removeBody(BodyHandle body);
  /// Empties the body's compound, for addPart to fill again.
  void clearParts(BodyHandle body);
  /// Adds the volume's shape to the body's compound at `offset` from its centre of mass.
  void addPart(BodyHandle body, VolumeHandle volume, const Vec3& offset);
  /// Takes the volume's shape out of the body's compound, and out of use by the body.
  void removePart(BodyHandle body, VolumeHandle volume);
  /// Gets the body ready for a step: made at first, given its parts when `reshaped` (it must
  /// be out of the contact world then), and given the component's mass, gravity, frozen
  /// rotations and drag for steps of `dt`.
  void prepare(BodyHandle body, const Body& settings, bool reshaped, float dt);
  /// The body enters the contact world, where the steps move it.
  void join(BodyHandle body, ColliderInfo& info);
  /// The body leaves the contact world.
  void leave(BodyHandle body);
  /// Puts the body's centre of mass where `pose` says, as the start of the next step.
  void setPose(BodyHandle body, const Pose& pose);
  /// Where the last step put the body's centre of mass, and how it turned it.
  Pose pose(BodyHandle body) const;
  Vec3 velocity(BodyHandle body) const;
  void setVelocity(BodyHandle body, const Vec3& velocity);

  /// Sets `bounds` to the collider's bounds where it stands now.
  void bounds(ColliderHandle collider, Bounds& bounds) const;
  /// Whether the two colliders' shapes overlap where they stand (touching does not count).
  bool overlaps(ColliderHandle a, ColliderHandle b);

  /// Integrates the bodies in the contact world by `dt`, solid contacts resolved.
  void step(float dt);
  Vec3 gravity() const;
  void setGravity(const Vec3& gravity);
  /// Solid pairs the contact world keeps (what the pair rules let through).
  std::size_t solidPairCount() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace engine
