#pragma once
// The autoplay bot's legs: walks the character to a point through the joystick, along a path
// planned on the navmesh, and notices when it makes no headway.
//
// The path runs from the mesh point nearest the character to the one nearest the target;
// the last stretch goes straight to the target itself, which may lie off the mesh (an item
// on a belt beside a machine). A character that has hardly moved for a while is stuck: the
// mover plans again from where it stands and, if that does not help, sidesteps for a moment
// before planning again.
//
// Deflections never lie exactly along an axis while walking, since a character moving
// exactly along x or z pays into any zone it crosses; standing still is (0, 0).

#include <vector>

#include "engine/core/math.h"
#include "engine/core/world.h"

namespace app {

class BotMover {
 public:
  /// Plans on `world`'s navmesh; the world must outlive the mover.
  explicit BotMover(engine::World& world) : world_(world) {}

  /// Heads for `target` from `from`. The same target again (within a few centimetres) keeps
  /// the path walked so far; another one plans anew.
  void setTarget(const engine::Vec3& from, const engine::Vec3& target);
  /// Forgets the target: steer() gives (0, 0) until the next setTarget().
  void clear();
  bool hasTarget() const { return hasTarget_; }
  const engine::Vec3& target() const { return target_; }

  /// The joystick deflection (horizontal, vertical) for this frame from `position`, `dt`
  /// seconds after the last call: toward the next corner, straight at the target on the last
  /// stretch, (0, 0) once within `arrive` of it.
  engine::Vec2 steer(const engine::Vec3& position, float dt, float arrive = 0.15f);

  /// Times the mover planned from where the character stood because it was stuck.
  int replans() const { return replans_; }
  /// Times it sidestepped to get loose.
  int sidesteps() const { return sidesteps_; }
  /// Paths planned in all.
  int plans() const { return plans_; }
  /// Times in a row the character got stuck on the way to the current target.
  int stuckInARow() const { return stuckInARow_; }

 private:
  void plan(const engine::Vec3& from);
  engine::Vec2 stick(const engine::Vec2& direction, float speed) const;
  void watchHeadway(const engine::Vec3& position, float dt);

  engine::World& world_;
  bool hasTarget_ = false;
  engine::Vec3 target_{0.0f};
  // Corners of the planned walk (reused), and the next one to reach.
  std::vector<engine::Vec3> path_;
  std::size_t next_ = 0;
  // Headway: where the character stood when the current window began, and for how long
  // it has been trying since then.
  engine::Vec3 windowStart_{0.0f};
  float windowTime_ = 0.0f;
  int stuckInARow_ = 0;
  // A sidestep under way: its direction and the time left.
  engine::Vec2 sidestep_{0.0f};
  float sidestepLeft_ = 0.0f;
  bool sidestepLeftHand_ = false;
  int replans_ = 0;
  int sidesteps_ = 0;
  int plans_ = 0;
};

}  // namespace app
