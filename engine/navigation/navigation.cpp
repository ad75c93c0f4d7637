/*
 * Couples agent objects to a crowd simulated on a baked navmesh, which NavBackend owns. Each agent
 * holds its place in agents_ (index_), its crowd slot (slot_, -1 while out of the crowd) and the
 * position last written to its object (placed_). A frame syncs agents with their objects, steps
 * the crowd if its time has run out, then steers each agent and writes position, heading and body
 * velocity back. Requests between frames pass through aim and applyParams, which keep the
 * backend's target and parameters in line with the agent's own state. Slots and polygon references
 * hold until the next bake, so rebake joins and aims everyone afresh.
 */
#include "engine/navigation/navigation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/navigation/detail/nav_backend.h"
#include "engine/navigation/detail/nav_geometry.h"
#include "engine/physics/body.h"

namespace engine {
namespace {

// Two destinations this close are the same one: renewing it keeps the path.
constexpr float kSameDestination = 1e-3f;
// With a stopping distance of 0 an agent still stops this close, as the crowd's braking
// would otherwise approach the end for ever.
constexpr float kArriveRadius = 0.05f;
// An arrived agent pushed this much beyond its stopping distance walks back when its
// destination is renewed.
constexpr float kRearriveSlack = 0.2f;
// The object moved by something else if it is this far from where the agent put it.
constexpr float kMovedOutside = 1e-4f;
// A slide over the mesh that ends farther than this from where the object was put is a
// jump: the agent is placed there instead.
constexpr float kSlideTolerance = 0.05f;
// Braking never asks for less than this, so an agent short of its stop still gets there.
constexpr float kMinimumCap = 0.1f;

float arriveRadius(const NavAgent& agent) {
  return std::max(agent.stoppingDistance, kArriveRadius);
}

}  // namespace

Navigation& World::navigation() { return service<Navigation>(); }

Navigation::Navigation(World& world) : world_(world), backend_(std::make_unique<NavBackend>()) {}

// Agents may outlive the service: with index_ at -1, remove and setDestination return at once
// instead of reaching for a list that is gone.
Navigation::~Navigation() {
  for (NavAgent* agent : agents_) {
    agent->index_ = -1;
    agent->slot_ = -1;
  }
}

void Navigation::start() { bake(); }

void Navigation::bake() {
  // The backend drops its whole crowd when it bakes, so the old slots mean nothing afterwards.
  // Clearing offMesh_ lets join search again for objects that have not moved, as the new mesh may
  // reach them.
  for (NavAgent* agent : agents_) {
    agent->slot_ = -1;
    agent->offMesh_ = false;
  }
  const auto began = std::chrono::steady_clock::now();
  const NavGeometry geometry = gatherStaticGeometry(world_);
  bakeError_ = backend_->bake(geometry, settings_);
  bakeMilliseconds_ =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
  bakedTriangles_ = geometry.triangleCount();
  char line[160];
  if (bakeError_.empty()) {
    std::snprintf(line, sizeof line, "navigation: %d polygons from %d triangles in %.1f ms",
                  backend_->polygonCount(), bakedTriangles_, bakeMilliseconds_);
    world_.log().line(line);
  } else {
    world_.log().line("navigation: no navmesh: " + bakeError_);
  }
}

void Navigation::rebake() {
  struct Aim {
    NavAgent* agent;
    Vec3 requested;
  };
  // Saved before bake, which clears the slots, and join, which clears hasDestination_.
  std::vector<Aim> aims;
  for (NavAgent* agent : agents_) {
    if (agent->slot_ >= 0 && agent->hasDestination_) aims.push_back({agent, agent->requested_});
  }
  bake();
  for (NavAgent* agent : agents_) {
    if (wantsCrowd(*agent)) join(*agent);
  }
  for (const Aim& a : aims) {
    if (a.agent->slot_ < 0) continue;
    // Searched again from the point first asked for, because the stored polygon belongs to the old
    // mesh. With no mesh near that point the agent stays in the crowd without a destination.
    if (const auto target = backend_->nearest(a.requested, settings_.destinationSearchExtents)) {
      a.agent->requested_ = a.requested;
      aim(*a.agent, *target);
    }
  }
}

bool Navigation::hasMesh() const { return backend_->hasMesh(); }

int Navigation::polygonCount() const { return backend_->polygonCount(); }

int Navigation::crowdSize() const { return backend_->agentCount(); }

std::optional<Vec3> Navigation::nearestPoint(const Vec3& point) const {
  const auto found = backend_->nearest(point, settings_.destinationSearchExtents);
  if (!found) return std::nullopt;
  return found->position;
}

bool Navigation::findPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& out) const {
  out.clear();
  const auto start = backend_->nearest(from, settings_.destinationSearchExtents);
  const auto end = backend_->nearest(to, settings_.destinationSearchExtents);
  if (!start || !end) return false;
  return backend_->findPath(*start, *end, out);
}

// Only registers the agent; joining the crowd is left to sync or setDestination. index_ doubles as
// the mark of being registered.
void Navigation::add(NavAgent& agent) {
  if (agent.index_ >= 0) return;
  agent.index_ = static_cast<int>(agents_.size());
  agents_.push_back(&agent);
}

void Navigation::remove(NavAgent& agent) {
  if (agent.index_ < 0) return;
  if (agent.slot_ >= 0) leave(agent, false);
  // The last agent fills the hole, so removal does not shift the others: with four agents,
  // removing index 1 moves index 3 there. The agent may itself be the last one, so its index_ is
  // set to -1 after last->index_ is written.
  NavAgent* last = agents_.back();
  agents_[static_cast<std::size_t>(agent.index_)] = last;
  last->index_ = agent.index_;
  agents_.pop_back();
  agent.index_ = -1;
}

void Navigation::objectDestroyed(Object& object) {
  for (const auto& component : object.components()) {
    if (auto* agent = detail::componentCast<NavAgent>(component.get())) remove(*agent);
  }
}

bool Navigation::wantsCrowd(const NavAgent& agent) const {
  const Object& o = agent.object();
  return agent.enabled() && o.activeInHierarchy() && !o.isTemplate() && !o.destroyPending();
}

bool Navigation::join(NavAgent& agent) {
  if (!backend_->hasMesh()) return false;
  const Vec3 position = agent.object().position();
  // An object that found no mesh is not searched for again until it moves, which spares a query
  // every frame.
  if (agent.offMesh_ && position == agent.offMeshAt_) return false;
  const auto at = backend_->nearest(position, settings_.placementSearchExtents);
  if (!at) {
    agent.offMesh_ = true;
    agent.offMeshAt_ = position;
    return false;
  }
  agent.offMesh_ = false;
  agent.hasDestination_ = false;
  agent.arrived_ = false;
  agent.speedCap_ = agent.speed;
  agent.approaching_ = false;
  agent.velocity_ = Vec3(0.0f);
  // placed_ takes the object's position, not the mesh point, so sync sees no outside move; follow
  // then brings the object onto the mesh. stepFrom_ starts at the mesh point, so an agent joining
  // between two crowd steps is drawn standing there.
  agent.placed_ = position;
  agent.stepFrom_ = at->position;
  // Must match the parameters given to addAgent below, as applyParams compares against it to
  // decide whether to send anything. The agent joins idle because it has no destination yet.
  agent.applied_ =
      NavAgent::Applied{agent.speed, agent.acceleration, agent.radius, agent.height, true, false};
  agent.slot_ = backend_->addAgent(*at, NavAgentParams{agent.radius, agent.height, agent.speed,
                                                       agent.acceleration, true, false});
  return agent.slot_ >= 0;
}

Body* Navigation::bodyOf(NavAgent& agent) {
  const std::size_t components = agent.object().components().size();
  // A search that found no body is repeated only when the number of components has changed.
  if (agent.body_ == nullptr && agent.bodySearchedAt_ != components) {
    agent.body_ = agent.object().getComponent<Body>();
    agent.bodySearchedAt_ = components;
  }
  return agent.body_;
}

// Needs a valid slot. The destination is forgotten, but stopped_ stays and applies again after a
// later join.
void Navigation::leave(NavAgent& agent, bool stillBody) {
  backend_->removeAgent(agent.slot_);
  agent.slot_ = -1;
  agent.hasDestination_ = false;
  agent.arrived_ = false;
  agent.velocity_ = Vec3(0.0f);
  if (stillBody) {
    if (Body* body = bodyOf(agent)) body->setVelocity(Vec3(0.0f));
  }
}

// Needs a slot in the crowd. Any braking cap from the previous walk is lifted. A stopped agent
// just stores the target, and setStopped requests it on release.
void Navigation::aim(NavAgent& agent, const NavPoint& target) {
  agent.destination_ = target.position;
  agent.destinationPolygon_ = target.polygon;
  agent.hasDestination_ = true;
  agent.arrived_ = false;
  agent.speedCap_ = agent.speed;
  agent.approaching_ = false;
  if (!agent.stopped_) backend_->requestMove(agent.slot_, target);
  applyParams(agent);
}

bool Navigation::setDestination(NavAgent& agent, const Vec3& target) {
  if (agent.index_ < 0 || !wantsCrowd(agent)) return false;
  if (agent.slot_ < 0 && !join(agent)) return false;
  // Renewing the same destination keeps the current path, with two exceptions: an arrived agent
  // pushed away, and a path that failed. With a stopping distance of 0, pushed away means farther
  // than 0.05 + 0.2 = 0.25 from the destination.
  if (agent.hasDestination_ && glm::distance(target, agent.requested_) <= kSameDestination) {
    const bool pushedAway =
        agent.arrived_ && glm::distance(backend_->position(agent.slot_), agent.destination_) >
                              arriveRadius(agent) + kRearriveSlack;
    const bool failed = !agent.stopped_ && !agent.arrived_ &&
                        backend_->pathState(agent.slot_) == NavPathState::Failed;
    if (!pushedAway && !failed) return true;
  }
  const auto at = backend_->nearest(target, settings_.destinationSearchExtents);
  // A refused target leaves the earlier destination in force.
  if (!at) return false;
  agent.requested_ = target;
  aim(agent, *at);
  return true;
}

void Navigation::setStopped(NavAgent& agent, bool stopped) {
  if (agent.stopped_ == stopped) return;
  agent.stopped_ = stopped;
  // Out of the crowd only the flag changes; aim reads it once the agent has joined.
  if (agent.slot_ < 0) return;
  if (stopped) {
    // The crowd forgets the target, but the agent keeps destination_ and its polygon, from which
    // the walk is requested again on release.
    backend_->resetMove(agent.slot_);
    backend_->halt(agent.slot_);
    agent.velocity_ = Vec3(0.0f);
  } else if (agent.hasDestination_ && !agent.arrived_) {
    backend_->requestMove(agent.slot_, NavPoint{agent.destination_, agent.destinationPolygon_});
  }
  applyParams(agent);
}

float Navigation::remainingDistance(const NavAgent& agent) const {
  if (agent.slot_ < 0 || !agent.hasDestination_) return 0.0f;
  const Vec3 position = backend_->position(agent.slot_);
  // Measured to where the path ended, which is not the destination when that could not be reached.
  if (agent.arrived_) return glm::distance(position, agent.pathEnd_);
  float along = -1.0f;
  if (!agent.stopped_ && backend_->pathState(agent.slot_) == NavPathState::Valid) {
    along = backend_->pathDistance(agent.slot_);
  } else {
    // A stopped agent, or one whose path is still pending, has no path in the crowd to measure, so
    // one is planned on the spot; each such call costs a path search. If that fails too, the
    // straight line is the answer.
    along = backend_->planDistance(agent.slot_,
                                   NavPoint{agent.destination_, agent.destinationPolygon_});
  }
  return along >= 0.0f ? along : glm::distance(position, agent.destination_);
}

// A pending path counts as one. A stopped agent has no target in the crowd, so its path state is
// not asked.
bool Navigation::hasPath(const NavAgent& agent) const {
  return agent.slot_ >= 0 && agent.hasDestination_ && !agent.arrived_ &&
         (agent.stopped_ || backend_->pathState(agent.slot_) != NavPathState::Failed);
}

void Navigation::warp(NavAgent& agent, const Vec3& position) {
  agent.object().setPosition(position);
  // Reads the position back from the object, so that placed_ matches what sync will compare. An
  // agent out of the crowd is left to the next sync.
  if (agent.slot_ >= 0) putAt(agent, agent.object().position());
}

void Navigation::putAt(NavAgent& agent, const Vec3& position) {
  const auto at = backend_->nearest(position, settings_.placementSearchExtents);
  if (!at) {
    leave(agent, true);
    agent.offMesh_ = true;
    agent.offMeshAt_ = position;
    return;
  }
  backend_->place(agent.slot_, *at);
  // Both ends of the drawn step become the new place; otherwise the object would sweep across the
  // jump.
  agent.stepFrom_ = at->position;
  agent.placed_ = position;
  agent.velocity_ = Vec3(0.0f);
  // Placing an agent drops its target in the crowd, so the destination has to be requested again.
  if (agent.hasDestination_) aim(agent, NavPoint{agent.destination_, agent.destinationPolygon_});
}

void Navigation::followOutsideMove(NavAgent& agent, const Vec3& position) {
  const Vec3 reached = backend_->slideTo(agent.slot_, position);
  agent.stepFrom_ = reached;
  // The slide stops at the mesh's edges, so ending short means something lay between. Height is
  // tested apart: an object lifted 3 straight up passes the flat test but exceeds the default
  // agentHeight of 2, and is searched for anew, perhaps on another floor.
  if (flatDistance(reached, position) > kSlideTolerance ||
      std::abs(reached.y - position.y) > settings_.agentHeight) {
    putAt(agent, position);
    return;
  }
  agent.placed_ = position;
  if (agent.arrived_ &&
      glm::distance(reached, agent.destination_) > arriveRadius(agent) + kRearriveSlack) {
    aim(agent, NavPoint{agent.destination_, agent.destinationPolygon_});
  }
}

// Sends parameters only when they differ from those last sent, so it can be called every frame.
// The speed cap and the approach count only while walking; an idle agent gets its plain speed.
void Navigation::applyParams(NavAgent& agent) {
  const bool idle = agent.stopped_ || agent.arrived_ || !agent.hasDestination_;
  const NavAgent::Applied wanted{idle ? agent.speed : std::min(agent.speed, agent.speedCap_),
                                 agent.acceleration,
                                 agent.radius,
                                 agent.height,
                                 idle,
                                 !idle && agent.approaching_};
  const NavAgent::Applied& now = agent.applied_;
  if (wanted.speed == now.speed && wanted.acceleration == now.acceleration &&
      wanted.radius == now.radius && wanted.height == now.height && wanted.idle == now.idle &&
      wanted.approaching == now.approaching) {
    return;
  }
  agent.applied_ = wanted;
  backend_->setParams(
      agent.slot_, NavAgentParams{wanted.radius, wanted.height, wanted.speed, wanted.acceleration,
                                  wanted.idle, wanted.approaching});
}

void Navigation::sync(NavAgent& agent) {
  const bool wanted = wantsCrowd(agent);
  if (agent.slot_ < 0) {
    if (wanted) join(agent);
    return;
  }
  if (!wanted) {
    leave(agent, true);
    return;
  }
  const Vec3 position = agent.object().position();
  // The exact comparison comes first and spares the distance for objects nobody moved.
  if (position != agent.placed_ && glm::distance(position, agent.placed_) > kMovedOutside) {
    followOutsideMove(agent, position);
  }
  // Following an outside move may have taken the agent off the mesh, so the slot is tested again.
  // Changes to the agent's speed, radius and the like reach the crowd here.
  if (agent.slot_ >= 0) applyParams(agent);
}

void Navigation::steer(NavAgent& agent) {
  if (!agent.hasDestination_ || agent.arrived_ || agent.stopped_) return;
  if (backend_->pathState(agent.slot_) != NavPathState::Valid) return;
  const float reach = arriveRadius(agent);
  const NavCornerDistance near = backend_->cornerDistance(agent.slot_);
  // Negative means the remaining length is not known to be short enough to matter.
  float left = near.reachesEnd ? near.length : -1.0f;
  // Only a long stopping distance can end the walk beyond the corners in view.
  if (!near.reachesEnd && near.length >= 0.0f && near.length <= reach) {
    left = backend_->pathDistance(agent.slot_);
  }
  if (left >= 0.0f && left <= reach) {
    agent.arrived_ = true;
    // Kept for remainingDistance, which measures from it once the crowd's target is dropped.
    agent.pathEnd_ = backend_->pathEnd(agent.slot_);
    backend_->resetMove(agent.slot_);
    backend_->halt(agent.slot_);
    applyParams(agent);
    return;
  }
  // Brake to stand at the stopping distance rather than run through it, and take the last
  // straight without dodging: dodging keeps an agent off a stop beside a wall.
  agent.speedCap_ = agent.speed;
  agent.approaching_ = false;
  if (near.reachesEnd) {
    const float toStop = std::max(0.0f, near.length - agent.stoppingDistance);
    // The speed from which a steady deceleration a stops within s is sqrt(2as): with acceleration
    // 8 and 1 to go, the cap is 4. Without acceleration the formula would give 0 and hold the
    // agent at the minimum cap, so no cap is set.
    if (agent.acceleration > 0.0f) {
      agent.speedCap_ = std::max(kMinimumCap, std::sqrt(2.0f * agent.acceleration * toStop));
    }
    // With a radius of 0.5 this covers the last 1 before the stop, and only when a single corner
    // is left.
    agent.approaching_ = near.straight && toStop <= 2.0f * agent.radius;
  }
  applyParams(agent);
}

void Navigation::follow(NavAgent& agent, float dt, float along) {
  // Comes first so that an agent arriving now already gets zero velocity below.
  steer(agent);
  const bool walking = agent.hasDestination_ && !agent.arrived_ && !agent.stopped_;
  agent.velocity_ = walking ? backend_->velocity(agent.slot_) : Vec3(0.0f);

  Object& object = agent.object();
  Vec3 position = backend_->position(agent.slot_);
  // Drawn between the step's two ends while the crowd is ahead of the frames.
  if (along < 1.0f) position = agent.stepFrom_ + (position - agent.stepFrom_) * along;
  if (position != agent.placed_) {
    object.setPosition(position);
    // Read back, as the object may report a slightly different position than it was given, which
    // sync could take for an outside move. It holds the drawn position, which may lag behind the
    // crowd's.
    agent.placed_ = object.position();
  }

  const Vec2 heading(agent.velocity_.x, agent.velocity_.z);
  if (dt > 0.0f && agent.angularSpeed > 0.0f && glm::length(heading) > 1e-3f) {
    const Vec3 forward = object.forward();
    // A forward that points almost straight up or down has no heading to turn from.
    if (glm::length(Vec2(forward.x, forward.z)) > 1e-4f) {
      // A positive turn about y takes +z toward +x: the signed angle from the forward to the
      // heading, from their cross and dot products in the xz plane.
      const float cross = forward.z * heading.x - forward.x * heading.y;
      const float dot = forward.x * heading.x + forward.z * heading.y;
      const float turn = std::atan2(cross, dot);
      const float most = glm::radians(agent.angularSpeed) * dt;
      const float step = std::clamp(turn, -most, most);
      if (step != 0.0f) object.setRotation(glm::angleAxis(step, Vec3(0, 1, 0)) * object.rotation());
    }
  }

  if (Body* body = bodyOf(agent)) body->setVelocity(agent.velocity_);
}

void Navigation::frameStep(float dt) {
  if (!backend_->hasMesh()) return;
  for (std::size_t i = 0; i < agents_.size(); ++i) sync(*agents_[i]);
  if (dt > 0.0f) {
    // With crowdStep 0.04 and frames of 0.016: the first frame brings ahead_ to -0.016, the crowd
    // steps 0.04 and ahead_ becomes 0.024, so along is 0.4. The second leaves 0.008 and along 0.8.
    // The third falls to -0.008 and steps again, giving 0.032 and 0.2. With crowdStep 0 the step
    // equals dt and along is 1.
    ahead_ -= dt;
    if (ahead_ < 0.0f) {
      // The crowd steps ahead of the frames, by at least the time they went past it.
      const float step = std::max(settings_.crowdStep, -ahead_);
      // Taken before the update, which overwrites the positions the step starts from.
      for (NavAgent* agent : agents_) {
        if (agent->slot_ >= 0) agent->stepFrom_ = backend_->position(agent->slot_);
      }
      backend_->update(step);
      ++crowdSteps_;
      ahead_ += step;
      stepLength_ = step;
    }
  }
  // How far the frames are along the crowd's last step: 1 once they caught up with it.
  const float along = ahead_ > 0.0f ? 1.0f - ahead_ / stepLength_ : 1.0f;
  for (std::size_t i = 0; i < agents_.size(); ++i) {
    if (agents_[i]->slot_ >= 0) follow(*agents_[i], dt, along);
  }
}

}  // namespace engine
