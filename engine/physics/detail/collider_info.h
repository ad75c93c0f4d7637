#pragma once
// What the pair rules and the trigger machinery know of a collider: a volume's own, or a
// dynamic body's compound of solid volumes.
//
// The service owns each one (in the record of its volume or body) and keeps the rules
// current; the backend reads the rules to let solid pairs exist or not, and the trigger
// machinery keeps its places in it while the collider is among its boxes.

#include <cstdint>

#include "engine/core/math.h"
#include "engine/physics/detail/backend.h"
#include "engine/physics/triggers/trigger_pairs.h"

namespace engine {

struct ColliderInfo {
  /// The volume the collider reports as; volume -1 never reports.
  PairEnd end;
  bool isStatic = false;
  bool dynamic = false;
  bool trigger = false;
  /// Some component of the object listens to trigger reports.
  bool listens = false;
  /// A solid volume of an object that bears a trigger volume of its own: it meets only solid
  /// volumes, and that trigger volume stands for the object in trigger pairs.
  bool solidsOnly = false;
  /// The body the collider moves with (one on its object or the nearest ancestor), or null;
  /// colliders that move with one body never meet. Kept current by the owner.
  const void* mover = nullptr;
  /// The backend's collision object, for bounds and the exact test.
  ColliderHandle collider;

  // Kept by TriggerFinder while the collider is among its boxes.
  int triggerBox = -1;   // its box in the trigger grid, if it can trigger
  int listenerBox = -1;  // its box in the listeners' grid, if it also listens
  int dynamicSlot = -1;  // its place among the dynamic bodies in the trigger grid
  int reboxedSlot = -1;  // its place in the step's list of colliders whose box was renewed...
  std::uint64_t reboxedStep = 0;  // ...while this is the step about to run
  std::uint64_t posedStep = 0;    // the step about to run, once the collider moved for it
  Bounds bounds;                  // as last placed (its grid boxes are a margin larger)

  bool sameRules(const ColliderInfo& o) const {
    return isStatic == o.isStatic && dynamic == o.dynamic && trigger == o.trigger &&
           listens == o.listens && solidsOnly == o.solidsOnly;
  }
};

/// True when the two colliders may form a pair at all (before any overlap test). Inline: the
/// backend's pair filter and the trigger search ask it for every pair of boxes that meet.
inline bool mayPair(const ColliderInfo& a, const ColliderInfo& b) {
  if (a.end.object == b.end.object) return false;
  if (!a.trigger && !b.trigger) return a.dynamic || b.dynamic;
  if (a.end.volume < 0 || b.end.volume < 0) return false;
  if (a.isStatic && b.isStatic) return false;
  if (!a.listens && !b.listens) return false;
  if ((!a.trigger && a.solidsOnly) || (!b.trigger && b.solidsOnly)) return false;
  return true;
}

}  // namespace engine
