#pragma once
// How the navmesh is baked and how far queries look for it, in scene units (metres).

#include "engine/core/math.h"

namespace engine {

struct NavSettings {
  /// Size of a voxel across the floor: finer finds narrower gaps and bakes slower. A third
  /// of the agent radius or coarser; 1/6 keeps the erosion exactly one radius (3 cells).
  float cellSize = 1.0f / 6.0f;
  /// Size of a voxel upward: the mesh's heights are this precise.
  float cellHeight = 0.1f;
  /// The walkable area keeps this far from walls and obstacles.
  float agentRadius = 0.5f;
  /// Floor under a lower ceiling than this is not walkable.
  float agentHeight = 2.0f;
  /// Steps up to this height are walked over.
  float agentMaxClimb = 0.4f;
  /// Steeper surfaces, in degrees, are not walkable.
  float agentMaxSlope = 45.0f;
  /// Walkable islands smaller than this (square units) are dropped: the tops of small boxes.
  float minRegionArea = 2.0f;
  /// Half size of the box searched around a destination for the nearest point on the mesh;
  /// a destination with no mesh in it is refused.
  Vec3 destinationSearchExtents{5.0f, 5.0f, 5.0f};
  /// Half size of the box searched around an agent's object for the mesh when it joins; an
  /// object with no mesh in it stays off the mesh.
  Vec3 placementSearchExtents{1.0f, 2.0f, 1.0f};
  /// The crowd moves in steps of at least this many seconds, ahead of the frames: when the
  /// frames' time has caught up with the crowd's, it steps on by this (or by as much as it
  /// fell behind, after a long frame), and objects are drawn between the ends of the step
  /// for as far as the frames have come. Most of navigation's cost is per step, and walking,
  /// dodging and braking hold up well at 25 steps a second (0.04); walkers then move up to
  /// one step ahead of what the frames have drawn of them. 0, the default, steps every frame
  /// by the frame's time. Read every frame; no rebake needed.
  float crowdStep = 0.0f;

  template <class V>
  void fields(V& v) {
    v("cellSize", cellSize);
    v("cellHeight", cellHeight);
    v("agentRadius", agentRadius);
    v("agentHeight", agentHeight);
    v("agentMaxClimb", agentMaxClimb);
    v("agentMaxSlope", agentMaxSlope);
    v("minRegionArea", minRegionArea);
    v("destinationSearchExtents", destinationSearchExtents);
    v("placementSearchExtents", placementSearchExtents);
    v("crowdStep", crowdStep);
  }
};

}  // namespace engine
