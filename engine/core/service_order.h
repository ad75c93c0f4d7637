#pragma once
// The order the world's services run in (WorldService::order, ascending), in one place.
//
// Each hook runs service by service in this order: start, every fixed step, every frame, and
// each object's end. Physics comes first, so that its start and its end of an object precede
// every other service's. In a frame, sequences resume before tweens advance, so that a tween a
// sequence starts advances in that same frame; navigation moves the agents last, after
// everything else that moves objects in that frame. The models' catalog has no hooks and
// stands last. Gaps leave room for services between.

namespace engine::service_order {

/// Services that only hold state (event channels, the game's registered components): no hook
/// of theirs does anything, so where they stand changes nothing.
inline constexpr int kStateOnly = 0;
inline constexpr int kPhysics = 10;
inline constexpr int kSequences = 100;
inline constexpr int kTweens = 200;
inline constexpr int kNavigation = 300;
/// After everything that moves objects: hums follow where their sources are in this frame.
inline constexpr int kAudio = 400;
/// Drawing-only marks are let go once the frame's time has moved on.
inline constexpr int kFlourishes = 500;
/// The models' catalog has no hooks and stands last.
inline constexpr int kModels = 1000;

}  // namespace engine::service_order
