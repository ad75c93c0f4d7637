#pragma once
// The physics service: volumes and bodies of the scene in a collision world, solid contacts
// for dynamic bodies, and trigger reports.
//
// Every fixed step (fixedStep): the volumes whose objects changed since the last step (see
// Object::watch), and those a body coming or going concerns, are brought up to date: volumes
// that stopped or started taking part leave or join, moved kinematic volumes follow their
// objects; objects of dynamic bodies that code moved since the last step move their bodies;
// bodies integrate; their objects take the bodies' new positions and rotations; then the
// step's trigger reports go to the components of both objects, in a stable order. A volume
// nothing happened to costs nothing.
//
// The collision backend stays behind detail/backend.h, which speaks engine types only;
// bullet/ implements it and alone includes Bullet, so another build may swap that folder.
// docs/physics.md gives the rules: which pairs report, what switching off and destroying do.

#include <cstddef>
#include <memory>
#include <optional>

#include "engine/core/math.h"
#include "engine/core/service_order.h"
#include "engine/core/world.h"

namespace engine {

class Volume;
class Body;

class Physics final : public WorldService {
 public:
  /// Made by World::service<Physics>() (or world.physics()); lives as long as the world.
  explicit Physics(World& world);
  ~Physics() override;
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  int order() const override { return service_order::kPhysics; }
  /// One physics step of `dt` seconds, then the step's trigger reports.
  void fixedStep(float dt) override;

  /// Registers a volume (Volume::onCreate) and returns its proxy. The volume joins the
  /// collision world at the next step in which it takes part; safe to call during reports.
  int addVolume(Volume& volume);
  /// Unregisters a volume (Volume::onDestroy): it leaves at once and reports no exit.
  void removeVolume(Volume& volume);
  /// Registers a body (Body::onCreate) and returns its proxy; the simulated body is made at
  /// the next step, whichever of the body and its volumes came first.
  int addBody(Body& body);
  /// Unregisters a body (Body::onDestroy); its object's volumes become kinematic.
  void removeBody(Body& body);

  /// The velocity of a dynamic body as the simulation has it; empty while the body is not
  /// simulated (kinematic, switched off, or before its first step).
  std::optional<Vec3> simulatedVelocity(int bodyProxy) const;
  /// Sets a simulated body's velocity; ignored while it is not simulated.
  void setSimulatedVelocity(int bodyProxy, const Vec3& velocity);

  Vec3 gravity() const;
  void setGravity(const Vec3& gravity);

  /// Pairs the broadphase keeps for the narrowphase (what filtering lets through).
  std::size_t candidatePairCount() const;
  /// Trigger pairs that overlapped in the last step.
  std::size_t overlapCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
