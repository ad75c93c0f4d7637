#pragma once
// The world's navigation: a navmesh baked from the scene when the world starts, and the crowd
// of NavAgents that walk it.
//
// The mesh comes from every static, solid (not trigger), active Volume: their upward faces
// are the floor, the rest stand in the way, and everything keeps the settings' agent radius
// from walls. Spheres and capsules count as their bounding boxes. A frame step, after
// sequences and tweens, switches agents in or out of the crowd as they were turned on or
// off, moves the crowd (every frame, or in steps of the settings' crowdStep that run ahead of
// the frames), and puts each agent's object where it walked (between the two ends of the
// crowd's last step, for as far as the frames have come along it).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/service_order.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_agent.h"
#include "engine/navigation/nav_settings.h"

namespace engine {

class Body;
class NavBackend;
struct NavPoint;

class Navigation final : public WorldService {
 public:
  /// Made by world.service<Navigation>() (or world.navigation()) on first use.
  explicit Navigation(World& world);
  ~Navigation() override;

  int order() const override { return service_order::kNavigation; }
  /// Bakes the navmesh from the scene; called once before the first frame, or at once when
  /// the service is made in a running world.
  void start() override;
  /// Agents switched on or off join or leave; once the frames' time has caught up with the
  /// crowd's, the crowd takes its next step of the settings' crowdStep, or of as long as it
  /// has fallen behind (nothing moves for dt 0); then each agent's object follows it.
  void frameStep(float dt) override;
  /// Agents on `object` leave the crowd for good.
  void objectDestroyed(Object& object) override;

  /// Settings for the next bake: the first one at start, or rebake().
  void setSettings(const NavSettings& settings) { settings_ = settings; }
  const NavSettings& settings() const { return settings_; }
  /// Bakes again from the scene as it is now. Agents stay where they stand and plan anew to
  /// their destinations; one left off the new mesh leaves the crowd.
  void rebake();

  /// True once a bake made a mesh with at least one polygon.
  bool hasMesh() const;
  int polygonCount() const;
  /// Triangles the last bake was made from.
  int bakedTriangleCount() const { return bakedTriangles_; }
  /// Wall-clock milliseconds the last bake took.
  double lastBakeMilliseconds() const { return bakeMilliseconds_; }
  /// Why the last bake gave no mesh; empty when it gave one.
  const std::string& bakeError() const { return bakeError_; }
  /// The point of the mesh nearest `point` within the settings' destination search extents,
  /// as a destination would be clamped; none when no mesh lies there.
  std::optional<Vec3> nearestPoint(const Vec3& point) const;
  /// Agents in the crowd now.
  int crowdSize() const;
  /// Steps the crowd has taken since the world began.
  std::uint64_t crowdSteps() const { return crowdSteps_; }
  /// The corners of the shortest walk over the mesh from the mesh point nearest `from` to
  /// the one nearest `to` (each searched within destinationSearchExtents), into `out`
  /// (cleared first; both ends included). When `to` is walled off the walk ends at the
  /// reachable point nearest it. Returns false, with `out` empty, when there is no mesh near
  /// either end. For planners that steer something other than an agent (the autoplay bot).
  bool findPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& out) const;

 private:
  friend class NavAgent;

  void add(NavAgent& agent);
  void remove(NavAgent& agent);
  bool setDestination(NavAgent& agent, const Vec3& target);
  void setStopped(NavAgent& agent, bool stopped);
  float remainingDistance(const NavAgent& agent) const;
  bool hasPath(const NavAgent& agent) const;
  void warp(NavAgent& agent, const Vec3& position);

  void bake();
  bool wantsCrowd(const NavAgent& agent) const;
  bool join(NavAgent& agent);
  void leave(NavAgent& agent, bool stillBody);
  void aim(NavAgent& agent, const NavPoint& target);
  void sync(NavAgent& agent);
  void followOutsideMove(NavAgent& agent, const Vec3& position);
  void putAt(NavAgent& agent, const Vec3& position);
  void applyParams(NavAgent& agent);
  void steer(NavAgent& agent);
  void follow(NavAgent& agent, float dt, float along);
  Body* bodyOf(NavAgent& agent);

  World& world_;
  NavSettings settings_;
  std::unique_ptr<NavBackend> backend_;
  // Every agent component of the world, templates and switched-off ones included.
  std::vector<NavAgent*> agents_;
  // How far the crowd's time is ahead of the frames', and the length of its last step.
  float ahead_ = 0.0f;
  float stepLength_ = 0.0f;
  std::uint64_t crowdSteps_ = 0;
  int bakedTriangles_ = 0;
  double bakeMilliseconds_ = 0.0;
  std::string bakeError_;
};

}  // namespace engine
