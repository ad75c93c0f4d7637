#pragma once
// A character's walker on the navmesh: it walks its object to a destination around
// obstacles and other agents.
//
// While the agent is on (component enabled, object active) and its object stands on the
// mesh, the agent is in the world's crowd: every frame the object is placed where the agent
// has walked to (the crowd moves in steps of NavSettings::crowdStep, every frame or every
// few), turns toward the way it walks, and a Body on it reports the agent's velocity.
// Switching it off stops it where it stands and forgets the destination; switched on again
// it joins where its object is, with no destination. On/off is seen once a frame (and by
// setDestination), by the Navigation service.
//
// The agent owns its object's position while it is in the crowd: moving the object by other
// means slides the agent over the mesh to there (or puts it there, for a long jump), and it
// walks on to its destination from where it lands.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Body;
class Navigation;

class NavAgent : public Component {
 public:
  static constexpr std::string_view kTypeName = "NavAgent";

  /// Top speed, units per second.
  float speed = 3.5f;
  /// How fast the object turns toward where it walks, degrees per second.
  float angularSpeed = 120.0f;
  /// Units per second squared, for starting, braking and dodging.
  float acceleration = 8.0f;
  /// Size for keeping clear of other agents; clearance from walls is the bake's agent radius.
  float radius = 0.5f;
  float height = 2.0f;
  /// The agent stops once its path to the destination is no longer than this.
  float stoppingDistance = 0.0f;

  template <class V>
  void fields(V& v) {
    v("speed", speed);
    v("angularSpeed", angularSpeed);
    v("acceleration", acceleration);
    v("radius", radius);
    v("height", height);
    v("stoppingDistance", stoppingDistance);
  }

  /// Walks to the point of the mesh nearest `target` (searched within the settings'
  /// destinationSearchExtents). Returns false and changes nothing while the agent is off or
  /// off the mesh, or when no mesh lies near `target`. Giving the same target again is
  /// cheap and keeps the path, so callers may renew it every tick.
  bool setDestination(const Vec3& target);
  /// The point of the mesh the agent walks to; its own position when it has none.
  Vec3 destination() const;
  /// Stopped, the agent stands still at once and keeps its destination; unstopped it walks on.
  void setStopped(bool stopped);
  bool isStopped() const { return stopped_; }
  /// Length of the path left to the destination (its reachable end, when the destination
  /// cannot be reached); a straight line while the path is still being planned; 0 with no
  /// destination.
  float remainingDistance() const;
  /// World units per second as of the last frame; zero while stopped, arrived or off.
  Vec3 velocity() const { return velocity_; }
  /// True while the agent has a destination it has not reached and can walk toward.
  bool hasPath() const;
  /// True while the agent is in the crowd: on, and its object on the mesh.
  bool isOnNavMesh() const { return slot_ >= 0; }
  /// Puts the object at `position`, and the agent at the mesh point nearest it; it walks
  /// on from there to its destination. With no mesh nearby the agent leaves the crowd.
  void warp(const Vec3& position);

  void onCreate() override;
  void onDestroy() override;

 private:
  friend class Navigation;
  struct Applied {
    float speed = 0.0f;
    float acceleration = 0.0f;
    float radius = 0.0f;
    float height = 0.0f;
    bool idle = true;
    bool approaching = false;
  };

  Navigation& navigation() const;

  // Crowd slot while in the crowd, place in the service's list while registered.
  int slot_ = -1;
  int index_ = -1;
  bool hasDestination_ = false;
  bool arrived_ = false;
  bool stopped_ = false;
  // Braking toward the stop: the top speed for the next step, and whether it heads straight in.
  float speedCap_ = 0.0f;
  bool approaching_ = false;
  // The target as asked for, and the point of the mesh it came to.
  Vec3 requested_{0.0f};
  Vec3 destination_{0.0f};
  std::uint64_t destinationPolygon_ = 0;
  // Where the agent stopped, for remainingDistance() after arrival.
  Vec3 pathEnd_{0.0f};
  Vec3 velocity_{0.0f};
  // Where the agent stood when the crowd's last step began: the object is drawn between it
  // and where the step took the agent.
  Vec3 stepFrom_{0.0f};
  // Where the service last put the object; anything else moved it.
  Vec3 placed_{0.0f};
  // An object off the mesh is looked up again only once it has moved.
  bool offMesh_ = false;
  Vec3 offMeshAt_{0.0f};
  Applied applied_;
  // The object's Body, as found when it had `bodySearchedAt_` components. Components are
  // only ever added, so a Body found stays the first one; none found is looked for again
  // once the object has more components.
  Body* body_ = nullptr;
  std::size_t bodySearchedAt_ = 0;
};

}  // namespace engine
