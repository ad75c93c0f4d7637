#include "engine/navigation/detail/nav_backend.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/navigation/nav_settings.h"
#include "engine/navigation/recast/recast_bake.h"

namespace engine {
namespace {

struct FreeDetour {
  void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
  void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
  void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};
template <class T>
using DetourPtr = std::unique_ptr<T, FreeDetour>;

constexpr int kQueryNodes = 2048;
// The crowd doubles when full. Detour walks every slot, used or not, several times a step
// (each a cache line of its own), so it starts no larger than a level needs.
constexpr int kInitialCrowd = 16;
// The crowd keeps paths of at most this many polygons (its own fixed limit).
constexpr int kMaxPath = 256;
// The radius the crowd is made for sets its neighbour grid's cells (three radii) and how far
// it looks for the mesh when it has to put an agent back on it. Every agent looks for
// neighbours 12 of its radii around at every step: some 50 cells of a grid made for the
// agents' own radius, a few of one made for this. What is found is the same either way, and
// agents of any size may join.
constexpr float kCrowdGridRadius = 1.6f;

Vec3 toVec(const float* v) { return Vec3(v[0], v[1], v[2]); }

bool dodging(const NavAgentParams& p) { return !p.idle && !p.approaching; }

// An idle agent is left out of the crowd's upkeep (moving it along its corridor, walls, its
// path's checks): the crowd only tends walking agents, and still sees the others as
// neighbours to go around.
void setIdle(dtCrowdAgent& a, bool idle) {
  a.state = idle ? DT_CROWDAGENT_STATE_INVALID : DT_CROWDAGENT_STATE_WALKING;
}

dtCrowdAgentParams crowdParams(const NavAgentParams& p) {
  dtCrowdAgentParams a{};
  a.radius = p.radius;
  a.height = p.height;
  a.maxSpeed = p.maxSpeed;
  a.maxAcceleration = p.maxAcceleration;
  a.collisionQueryRange = p.radius * 12.0f;
  a.pathOptimizationRange = p.radius * 30.0f;
  a.separationWeight = 2.0f;
  if (!p.idle) {
    a.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    if (dodging(p)) a.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  }
  a.obstacleAvoidanceType = 0;
  a.queryFilterType = 0;
  return a;
}

DetourPtr<dtCrowd> makeCrowd(int capacity, float maxRadius, dtNavMesh* mesh) {
  DetourPtr<dtCrowd> crowd(dtAllocCrowd());
  if (!crowd || !crowd->init(capacity, std::max(maxRadius, kCrowdGridRadius), mesh)) return nullptr;
  // Detour's "good" preset: a fair look around others at a modest cost per agent.
  dtObstacleAvoidanceParams avoid = *crowd->getObstacleAvoidanceParams(0);
  avoid.velBias = 0.5f;
  avoid.adaptiveDivs = 7;
  avoid.adaptiveRings = 2;
  avoid.adaptiveDepth = 3;
  crowd->setObstacleAvoidanceParams(0, &avoid);
  return crowd;
}

}  // namespace

struct NavBackend::Detour {
  DetourPtr<dtNavMesh> mesh;
  DetourPtr<dtNavMeshQuery> query;
  DetourPtr<dtCrowd> crowd;
  dtQueryFilter filter;
  int polygons = 0;
  float maxAgentRadius = 0.5f;
  // Scratch for path lengths, sized once.
  std::array<float, kMaxPath * 3> straight{};
  std::array<unsigned char, kMaxPath> straightFlags{};
  std::array<dtPolyRef, kMaxPath> straightRefs{};
  std::array<dtPolyRef, kMaxPath> polys{};

  float straightLength(const float* from, const float* to, const dtPolyRef* path, int count) {
    int points = 0;
    if (dtStatusFailed(query->findStraightPath(from, to, path, count, straight.data(),
                                               straightFlags.data(), straightRefs.data(), &points,
                                               kMaxPath))) {
      return -1.0f;
    }
    float length = 0.0f;
    for (int i = 1; i < points; ++i) length += dtVdist(&straight[(i - 1) * 3], &straight[i * 3]);
    return length;
  }

  // The last nearest-point answers, by the exact bits of the point and the box: walkers are
  // sent to the same few spots again and again. They hold until the next bake.
  struct Nearest {
    Vec3 point{0.0f};
    Vec3 halfExtents{0.0f};
    std::optional<NavPoint> found;
    bool used = false;
  };
  std::array<Nearest, 32> nearestSeen{};
  std::size_t nearestNext = 0;

  // The crowd's agents are one array; reading it directly spares a call into Detour for
  // every look at an agent (several per agent and frame). Set with every new crowd.
  dtCrowdAgent* agents = nullptr;
  int capacity = 0;
  // Per slot: the agent is to dodge others (it walks, and is not on its last straight).
  std::vector<std::uint8_t> dodges;
  // The walls around an agent (its local boundary) are read only by the dodging, but the
  // crowd gathers them again, some 16 polygons around, whenever the agent has walked a
  // quarter of its look around, and checks them every step. An agent that does not dodge
  // keeps a stand-in made of the polygon under it, and here is what the crowd would have
  // gathered them from: they are gathered from there when it starts dodging, the very
  // walls it would have had.
  struct Walls {
    bool standIn = false;
    dtPolyRef ref = 0;
    float center[3] = {0.0f, 0.0f, 0.0f};
    float range = 0.0f;
  };
  std::vector<Walls> walls;
  unsigned steps = 0;
  void setCrowd(DetourPtr<dtCrowd> made) {
    crowd = std::move(made);
    agents = crowd ? crowd->getEditableAgent(0) : nullptr;
    capacity = crowd ? crowd->getAgentCount() : 0;
    dodges.resize(static_cast<std::size_t>(capacity), 0);
    walls.assign(static_cast<std::size_t>(capacity), Walls{});
  }

  // Before a step: the walls the crowd would keep for agent `i` are gathered for real when it
  // is to dodge, and stood in for when it is not and the crowd would gather them now.
  void keepWalls(int i) {
    dtCrowdAgent& a = agents[i];
    Walls& w = walls[static_cast<std::size_t>(i)];
    if (a.state != DT_CROWDAGENT_STATE_WALKING) return;
    if ((a.params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) != 0) {
      if (w.standIn) a.boundary.update(w.ref, w.center, w.range, query.get(), &filter);
      w.standIn = false;
      return;
    }
    // The crowd's own test: a quarter of the look around from where they were gathered (a
    // reset boundary is infinitely far).
    const float* center = w.standIn ? w.center : a.boundary.getCenter();
    const float due = a.params.collisionQueryRange * 0.25f;
    if (dtVdist2DSqr(a.npos, center) <= dtSqr(due)) return;
    const dtPolyRef ref = a.corridor.getFirstPoly();
    if (ref == 0) return;
    w.standIn = true;
    w.ref = ref;
    dtVcopy(w.center, a.npos);
    w.range = a.params.collisionQueryRange;
    a.boundary.update(ref, a.npos, 0.0f, query.get(), &filter);
  }

  // After a step: a stand-in the crowd reset (a new path) and gathered again, or left reset,
  // is the crowd's own again.
  void checkWalls(int i) {
    Walls& w = walls[static_cast<std::size_t>(i)];
    const float* c = agents[i].boundary.getCenter();
    if (w.standIn && (c[0] != w.center[0] || c[1] != w.center[1] || c[2] != w.center[2])) {
      w.standIn = false;
    }
  }

  const dtCrowdAgent& agent(int slot) const { return agents[slot]; }
  dtCrowdAgent& editable(int slot) { return agents[slot]; }
};

NavBackend::NavBackend() : detour_(std::make_unique<Detour>()) {}
NavBackend::~NavBackend() = default;

std::string NavBackend::bake(const NavGeometry& geometry, const NavSettings& settings) {
  Detour& d = *detour_;
  d.setCrowd(nullptr);
  d.query.reset();
  d.mesh.reset();
  d.polygons = 0;
  d.nearestSeen.fill({});
  agents_ = 0;
  RecastBake baked = bakeWithRecast(geometry, settings);
  if (baked.mesh == nullptr) return baked.error;
  d.mesh.reset(baked.mesh);
  d.polygons = baked.polygons;
  d.query.reset(dtAllocNavMeshQuery());
  d.maxAgentRadius = settings.agentRadius > 0.0f ? settings.agentRadius : 0.5f;
  if (!d.query || dtStatusFailed(d.query->init(d.mesh.get(), kQueryNodes))) {
    d.mesh.reset();
    return "navmesh query init";
  }
  d.setCrowd(makeCrowd(kInitialCrowd, d.maxAgentRadius, d.mesh.get()));
  if (!d.crowd) {
    d.query.reset();
    d.mesh.reset();
    return "crowd init";
  }
  return {};
}

bool NavBackend::hasMesh() const { return detour_->crowd != nullptr; }

int NavBackend::polygonCount() const { return detour_->polygons; }

std::optional<NavPoint> NavBackend::nearest(const Vec3& point, const Vec3& halfExtents) const {
  Detour& d = *detour_;
  if (!hasMesh()) return std::nullopt;
  for (const Detour::Nearest& n : d.nearestSeen) {
    if (n.used && sameBits(n.point, point) && sameBits(n.halfExtents, halfExtents)) return n.found;
  }
  Detour::Nearest& kept = d.nearestSeen[d.nearestNext];
  d.nearestNext = (d.nearestNext + 1) % d.nearestSeen.size();
  kept = Detour::Nearest{point, halfExtents, findNearest(point, halfExtents), true};
  return kept.found;
}

std::optional<NavPoint> NavBackend::findNearest(const Vec3& point, const Vec3& halfExtents) const {
  const Detour& d = *detour_;
  const float center[3] = {point.x, point.y, point.z};
  const float extents[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
  dtPolyRef ref = 0;
  float closest[3];
  if (dtStatusFailed(d.query->findNearestPoly(center, extents, &d.filter, &ref, closest)) ||
      ref == 0) {
    return std::nullopt;
  }
  return NavPoint{toVec(closest), static_cast<std::uint64_t>(ref)};
}

int NavBackend::addAgent(const NavPoint& at, const NavAgentParams& params) {
  Detour& d = *detour_;
  if (!hasMesh()) return -1;
  if (agents_ == d.capacity) grow(at);
  const float pos[3] = {at.position.x, at.position.y, at.position.z};
  const dtCrowdAgentParams p = crowdParams(params);
  const int slot = d.crowd->addAgent(pos, &p);
  if (slot < 0) return slot;
  ++agents_;
  if (d.agent(slot).state == DT_CROWDAGENT_STATE_WALKING) setIdle(d.editable(slot), params.idle);
  d.dodges[static_cast<std::size_t>(slot)] = dodging(params);
  d.walls[static_cast<std::size_t>(slot)] = Detour::Walls{};
  return slot;
}

void NavBackend::grow(const NavPoint& spare) {
  Detour& d = *detour_;
  const int capacity = d.capacity;
  DetourPtr<dtCrowd> bigger = makeCrowd(capacity * 2, d.maxAgentRadius, d.mesh.get());
  if (!bigger) return;
  // A fresh crowd hands out the lowest free slot, so adding every old slot in order (empty
  // ones as stand-ins, removed after) keeps each agent's number.
  const float sparePos[3] = {spare.position.x, spare.position.y, spare.position.z};
  const dtCrowdAgentParams standInParams = crowdParams(NavAgentParams{});
  std::vector<int> standIns;
  for (int i = 0; i < capacity; ++i) {
    const dtCrowdAgent& old = d.agent(i);
    const int slot = old.active ? bigger->addAgent(old.npos, &old.params)
                                : bigger->addAgent(sparePos, &standInParams);
    if (!old.active) standIns.push_back(slot);
    if (!old.active || slot < 0) continue;
    dtCrowdAgent& now = *bigger->getEditableAgent(slot);
    if (old.state == DT_CROWDAGENT_STATE_INVALID) now.state = old.state;
    dtVcopy(now.vel, old.vel);
    if (old.targetState != DT_CROWDAGENT_TARGET_NONE &&
        old.targetState != DT_CROWDAGENT_TARGET_FAILED && old.targetRef != 0) {
      bigger->requestMoveTarget(slot, old.targetRef, old.targetPos);
    }
  }
  for (const int slot : standIns) {
    if (slot >= 0) bigger->removeAgent(slot);
  }
  d.setCrowd(std::move(bigger));
}

void NavBackend::removeAgent(int slot) {
  detour_->crowd->removeAgent(slot);
  --agents_;
}

void NavBackend::setParams(int slot, const NavAgentParams& params) {
  dtCrowdAgentParams p = crowdParams(params);
  p.userData = detour_->agent(slot).params.userData;
  detour_->crowd->updateAgentParameters(slot, &p);
  detour_->dodges[static_cast<std::size_t>(slot)] = dodging(params);
  setIdle(detour_->editable(slot), params.idle);
}

bool NavBackend::requestMove(int slot, const NavPoint& target) {
  setIdle(detour_->editable(slot), false);
  const float pos[3] = {target.position.x, target.position.y, target.position.z};
  return detour_->crowd->requestMoveTarget(slot, static_cast<dtPolyRef>(target.polygon), pos);
}

void NavBackend::resetMove(int slot) { detour_->crowd->resetMoveTarget(slot); }

void NavBackend::halt(int slot) {
  dtCrowdAgent& a = detour_->editable(slot);
  dtVset(a.vel, 0, 0, 0);
  dtVset(a.dvel, 0, 0, 0);
  dtVset(a.nvel, 0, 0, 0);
}

void NavBackend::update(float dt) {
  if (agents_ == 0) return;
  Detour& d = *detour_;
  // Dodging is sampled only for an agent that had another within its look around at the last
  // step: most walk alone, and one alone heads for its next corner as it would anyway. The
  // look around reaches far enough (12 radii) for one that meets company to dodge in time.
  for (int i = 0; i < d.capacity; ++i) {
    const dtCrowdAgent& a = d.agent(i);
    if (!a.active) continue;
    const bool sampling = (a.params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) != 0;
    if (d.dodges[static_cast<std::size_t>(i)] != 0 && sampling != (a.nneis > 0)) {
      dtCrowdAgentParams p = a.params;
      p.updateFlags ^= DT_CROWD_OBSTACLE_AVOIDANCE;
      d.crowd->updateAgentParameters(i, &p);
    }
    // The shortcut toward the corner after next is looked for every fourth step, agents
    // taking turns.
    if ((a.params.updateFlags & DT_CROWD_ANTICIPATE_TURNS) != 0) {
      dtCrowdAgent& e = d.editable(i);
      if (((d.steps + static_cast<unsigned>(i)) & 3u) == 0) {
        e.params.updateFlags |= DT_CROWD_OPTIMIZE_VIS;
      } else {
        e.params.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OPTIMIZE_VIS);
      }
    }
    d.keepWalls(i);
  }
  ++d.steps;
  d.crowd->update(dt, nullptr);
  for (int i = 0; i < d.capacity; ++i) {
    if (d.agent(i).active) d.checkWalls(i);
  }
}

Vec3 NavBackend::position(int slot) const { return toVec(detour_->agent(slot).npos); }

Vec3 NavBackend::velocity(int slot) const { return toVec(detour_->agent(slot).vel); }

NavPathState NavBackend::pathState(int slot) const {
  switch (detour_->agent(slot).targetState) {
    case DT_CROWDAGENT_TARGET_NONE: return NavPathState::None;
    case DT_CROWDAGENT_TARGET_FAILED: return NavPathState::Failed;
    case DT_CROWDAGENT_TARGET_VALID:
    case DT_CROWDAGENT_TARGET_VELOCITY: return NavPathState::Valid;
    default: return NavPathState::Pending;
  }
}

Vec3 NavBackend::pathEnd(int slot) const {
  return toVec(detour_->agent(slot).corridor.getTarget());
}

NavCornerDistance NavBackend::cornerDistance(int slot) const {
  const dtCrowdAgent& a = detour_->agent(slot);
  if (a.targetState != DT_CROWDAGENT_TARGET_VALID) return {};
  // No corners left means the corridor's end is right at the agent.
  if (a.ncorners == 0) return {dtVdist(a.npos, a.corridor.getTarget()), true, true};
  float length = dtVdist(a.npos, &a.cornerVerts[0]);
  for (int i = 1; i < a.ncorners; ++i)
    length += dtVdist(&a.cornerVerts[(i - 1) * 3], &a.cornerVerts[i * 3]);
  return {length, (a.cornerFlags[a.ncorners - 1] & DT_STRAIGHTPATH_END) != 0, a.ncorners == 1};
}

float NavBackend::pathDistance(int slot) const {
  Detour& d = *detour_;
  const dtCrowdAgent& a = d.agent(slot);
  if (a.targetState != DT_CROWDAGENT_TARGET_VALID || a.corridor.getPathCount() == 0) return -1.0f;
  return d.straightLength(a.npos, a.corridor.getTarget(), a.corridor.getPath(),
                          a.corridor.getPathCount());
}

float NavBackend::planDistance(int slot, const NavPoint& target) const {
  Detour& d = *detour_;
  const dtCrowdAgent& a = d.agent(slot);
  const dtPolyRef start = a.corridor.getFirstPoly();
  if (start == 0) return -1.0f;
  const float end[3] = {target.position.x, target.position.y, target.position.z};
  int count = 0;
  if (dtStatusFailed(d.query->findPath(start, static_cast<dtPolyRef>(target.polygon), a.npos, end,
                                       &d.filter, d.polys.data(), &count, kMaxPath)) ||
      count == 0) {
    return -1.0f;
  }
  // A partial path ends at the reachable point nearest the target.
  float last[3];
  dtVcopy(last, end);
  if (d.polys[count - 1] != static_cast<dtPolyRef>(target.polygon)) {
    d.query->closestPointOnPoly(d.polys[count - 1], end, last, nullptr);
  }
  return d.straightLength(a.npos, last, d.polys.data(), count);
}

bool NavBackend::findPath(const NavPoint& from, const NavPoint& to, std::vector<Vec3>& out) const {
  Detour& d = *detour_;
  out.clear();
  if (!hasMesh()) return false;
  const float start[3] = {from.position.x, from.position.y, from.position.z};
  const float end[3] = {to.position.x, to.position.y, to.position.z};
  int count = 0;
  if (dtStatusFailed(d.query->findPath(static_cast<dtPolyRef>(from.polygon),
                                       static_cast<dtPolyRef>(to.polygon), start, end, &d.filter,
                                       d.polys.data(), &count, kMaxPath)) ||
      count == 0) {
    return false;
  }
  float last[3];
  dtVcopy(last, end);
  if (d.polys[count - 1] != static_cast<dtPolyRef>(to.polygon)) {
    d.query->closestPointOnPoly(d.polys[count - 1], end, last, nullptr);
  }
  int points = 0;
  if (dtStatusFailed(d.query->findStraightPath(start, last, d.polys.data(), count,
                                               d.straight.data(), d.straightFlags.data(),
                                               d.straightRefs.data(), &points, kMaxPath)) ||
      points == 0) {
    return false;
  }
  out.reserve(static_cast<std::size_t>(points));
  for (int i = 0; i < points; ++i)
    out.push_back(toVec(&d.straight[static_cast<std::size_t>(i) * 3]));
  return true;
}

Vec3 NavBackend::slideTo(int slot, const Vec3& point) {
  Detour& d = *detour_;
  dtCrowdAgent& a = d.editable(slot);
  const float target[3] = {point.x, point.y, point.z};
  a.corridor.movePosition(target, d.query.get(), &d.filter);
  dtVcopy(a.npos, a.corridor.getPos());
  return toVec(a.npos);
}

void NavBackend::place(int slot, const NavPoint& at) {
  Detour& d = *detour_;
  d.crowd->resetMoveTarget(slot);
  dtCrowdAgent& a = d.editable(slot);
  const float pos[3] = {at.position.x, at.position.y, at.position.z};
  a.corridor.reset(static_cast<dtPolyRef>(at.polygon), pos);
  a.boundary.reset();
  d.walls[static_cast<std::size_t>(slot)] = Detour::Walls{};
  a.partial = false;
  a.topologyOptTime = 0.0f;
  a.ncorners = 0;
  a.nneis = 0;
  dtVcopy(a.npos, pos);
  dtVset(a.vel, 0, 0, 0);
  dtVset(a.dvel, 0, 0, 0);
  dtVset(a.nvel, 0, 0, 0);
  setIdle(a, a.params.updateFlags == 0);
}

}  // namespace engine
