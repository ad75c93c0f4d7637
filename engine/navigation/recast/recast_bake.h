#pragma once
// Recast's part of the backend: scene triangles in, one Detour navmesh tile out.

#include <string>

class dtNavMesh;

namespace engine {

struct NavGeometry;
struct NavSettings;

struct RecastBake {
  /// Owned by the caller (dtFreeNavMesh); null when nothing walkable came out.
  dtNavMesh* mesh = nullptr;
  int polygons = 0;
  /// Why there is no mesh; empty when there is one.
  std::string error;
};

/// Voxelises `geometry`, keeps the upward surfaces an agent of the settings' size can stand
/// on (minus the agent radius around walls and obstacles) and builds a single-tile mesh.
RecastBake bakeWithRecast(const NavGeometry& geometry, const NavSettings& settings);

}  // namespace engine
