#pragma once
// The navmesh and the crowd that walks it, behind engine types only: what Navigation asks of
// its backend. recast/ implements it (Recast bakes, Detour answers queries and moves the
// crowd); another backend replaces that folder without touching Navigation.
//
// Agents are numbered by slot; a slot's number stays while the agent is in, even when the
// crowd grows. A bake empties the crowd.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct NavGeometry;
struct NavSettings;

/// A point on the mesh and the polygon it lies on.
struct NavPoint {
  Vec3 position{0.0f};
  std::uint64_t polygon = 0;
};

struct NavAgentParams {
  float radius = 0.5f;
  float height = 2.0f;
  float maxSpeed = 3.5f;
  float maxAcceleration = 8.0f;
  /// Standing still on purpose: no dodging or spacing from others, so nothing nudges it.
  bool idle = false;
  /// On the last straight to its stop: heads straight there without dodging or spacing,
  /// which would hold it off a stop next to a wall or to other agents.
  bool approaching = false;
};

enum class NavPathState { None, Pending, Valid, Failed };

/// How far the agent has along the next few corners of its path; `reachesEnd` when the
/// path's end is among them, `straight` when it is the very next one. Negative length
/// without a valid path.
struct NavCornerDistance {
  float length = -1.0f;
  bool reachesEnd = false;
  bool straight = false;
};

class NavBackend {
 public:
  NavBackend();
  ~NavBackend();
  NavBackend(const NavBackend&) = delete;
  NavBackend& operator=(const NavBackend&) = delete;

  /// Replaces the mesh with one baked from `geometry` and empties the crowd. On failure
  /// there is no mesh and the returned text says why; empty on success.
  std::string bake(const NavGeometry& geometry, const NavSettings& settings);
  /// True after a bake that made a mesh (and its crowd).
  bool hasMesh() const;
  int polygonCount() const;

  /// The point of the mesh nearest `point` inside the box of `halfExtents` around it. The
  /// last few answers are kept until the next bake (walkers are sent to the same spots).
  std::optional<NavPoint> nearest(const Vec3& point, const Vec3& halfExtents) const;

  /// Adds an agent standing at `at` (a point of the mesh); grows the crowd when it is full.
  /// Returns its slot, or -1 without a mesh.
  int addAgent(const NavPoint& at, const NavAgentParams& params);
  /// Takes the agent out; its slot may be handed out again.
  void removeAgent(int slot);
  /// Agents in the crowd now.
  int agentCount() const { return agents_; }
  /// Changes an agent's sizes, speeds and steering; its path stays.
  void setParams(int slot, const NavAgentParams& params);
  /// Starts planning a path to `target`; the crowd walks it over the next updates.
  bool requestMove(int slot, const NavPoint& target);
  /// Drops the move request; the agent slows to a stop.
  void resetMove(int slot);
  /// Zeroes the agent's velocity at once.
  void halt(int slot);
  /// Moves every agent by `dt` seconds (dt > 0).
  void update(float dt);

  /// Where the agent stands on the mesh.
  Vec3 position(int slot) const;
  /// Its velocity after the last update, world units per second.
  Vec3 velocity(int slot) const;
  /// Where its move request stands: none, being planned, walking a path, or failed.
  NavPathState pathState(int slot) const;
  /// The end of the agent's current path (the destination, or the reachable point nearest
  /// it when the path is partial).
  Vec3 pathEnd(int slot) const;
  /// The path left along the next few corners; cheap enough for every agent every frame.
  NavCornerDistance cornerDistance(int slot) const;
  /// Length of the whole path left to its end; negative without a valid path.
  float pathDistance(int slot) const;
  /// Length of a path planned now from the agent to `target`, whatever its move request;
  /// negative when none is found.
  float planDistance(int slot, const NavPoint& target) const;
  /// The corners of the shortest path from `from` to `to` (points of the mesh), both ends
  /// included, into `out` (cleared first). When `to` cannot be reached the path ends at the
  /// reachable point nearest it. Returns false, with `out` empty, when no path is found.
  bool findPath(const NavPoint& from, const NavPoint& to, std::vector<Vec3>& out) const;
  /// Slides the agent over the mesh toward `point`, keeping its path, and returns where it
  /// got to (short of `point` where a wall is in between).
  Vec3 slideTo(int slot, const Vec3& point);
  /// Puts the agent at `at` with a fresh path corridor; its move request ends.
  void place(int slot, const NavPoint& at);

 private:
  struct Detour;
  void grow(const NavPoint& spare);
  std::optional<NavPoint> findNearest(const Vec3& point, const Vec3& halfExtents) const;

  std::unique_ptr<Detour> detour_;
  int agents_ = 0;
};

}  // namespace engine
