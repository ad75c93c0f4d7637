#pragma once
// The physics service's state and the steps of its fixed step, shared by physics.cpp (the
// service's calls and the step's order), volume_sync.cpp and body_sync.cpp.

#include <vector>

#include "engine/core/world.h"
#include "engine/physics/body.h"
#include "engine/physics/detail/backend.h"
#include "engine/physics/detail/records.h"
#include "engine/physics/detail/sync_queue.h"
#include "engine/physics/detail/volume_tags.h"
#include "engine/physics/physics.h"
#include "engine/physics/triggers/trigger_finder.h"
#include "engine/physics/triggers/trigger_pairs.h"

namespace engine {

/// True while the component takes part in physics: enabled, on an object active in the
/// hierarchy, not being destroyed and not a template.
inline bool takesPart(const Component& c) {
  const Object& o = c.object();
  return c.enabled() && o.activeInHierarchy() && !o.destroyPending() && !o.isTemplate();
}

struct Physics::Impl {
  explicit Impl(World& w) : world(w) {}

  // The step, in its order (physics.cpp, where takeChanges and dispatch are inline).
  void step(float dt);
  inline void takeChanges();
  void moversChanged(const Object& top);
  inline void dispatch(const std::vector<TriggerReport>& list);
  bool stillTakesPart(const PairEnd& end) const;
  void link(BodyRecord& b, int volumeId);

  // Volumes (volume_sync.cpp).
  void walkVolumes();
  void syncVolume(VolumeRecord& r, int id);
  void noteTraits(VolumeRecord& r);
  void syncPart(VolumeRecord& r, BodyRecord& body, bool fieldsChanged);
  void leaveBody(VolumeRecord& r, BodyRecord& body);
  ColliderInfo rulesOf(const VolumeRecord& r, int id, const BodyRecord* body) const;
  void findMover(VolumeRecord& r, bool moved);
  void place(VolumeRecord& r, bool reshape);
  bool setShape(VolumeRecord& r, const ShapeSize& size);
  void joinWorld(VolumeRecord& r, const ColliderInfo& rules);
  void leaveWorld(VolumeRecord& r);
  void leave(VolumeRecord& r, int id);

  // Bodies (body_sync.cpp).
  void syncBodyState(BodyRecord& b, int id);
  void syncBody(BodyRecord& b, float dt);
  void rebuildParts(BodyRecord& b);
  void pushPose(BodyRecord& b);
  void joinWorld(BodyRecord& b);
  void leaveWorld(BodyRecord& b);
  void writeBack(BodyRecord& b);

  World& world;
  RecordList<VolumeRecord> volumes;
  RecordList<BodyRecord> bodies;
  VolumeTags tags;
  SyncQueue queue;
  // The dynamic bodies, the only ones physics moves, in the order of their proxies.
  std::vector<int> dynamicBodies;
  TriggerPairs pairs;
  TriggerFinder triggers;
  // Last, so that it goes first: the records it points into outlive it.
  PhysicsBackend backend;
};

/// The body a volume moves with: one on its object or on the nearest ancestor that has one.
inline const Body* owningBody(const Object& object) { return object.getComponentInParent<Body>(); }

}  // namespace engine
