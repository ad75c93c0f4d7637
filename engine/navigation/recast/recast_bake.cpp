/*
 * Runs Recast's voxel pipeline over a triangle soup and packs the result into one Detour tile.
 * Triangles become a heightfield, then a compact heightfield, regions, contours, polygons and a
 * detail mesh, and each stage reads what an earlier one made, so their order is fixed. A shared
 * context keeps the first error Recast logs, which is added to the name of the stage that failed.
 * Intermediate results free themselves on every return path; the finished navmesh leaves as a raw
 * pointer.
 */
#include "engine/navigation/recast/recast_bake.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "engine/navigation/detail/nav_geometry.h"
#include "engine/navigation/nav_settings.h"

namespace engine {
namespace {

class BakeContext : public rcContext {
 public:
  BakeContext() : rcContext(true) { enableTimer(false); }
  std::string firstError;

 protected:
  void doLog(const rcLogCategory category, const char* message, const int length) override {
    // The message is copied by its length, and later errors are dropped so the earliest cause is
    // the one reported.
    if (category == RC_LOG_ERROR && firstError.empty()) firstError.assign(message, length);
  }
};

// Recast objects must go back through their own free functions; the overload is picked by pointer
// type, so one deleter serves them all.
struct FreeRecast {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RecastPtr = std::unique_ptr<T, FreeRecast>;

// Polygons Detour may walk carry this flag; the default query filter includes it.
constexpr unsigned short kWalkFlag = 1;

// Cells from a length; the small slack keeps 0.5 / (1/6) at 3 cells, not 4.
int cellsUp(float length, float cell) { return static_cast<int>(std::ceil(length / cell - 1e-3f)); }
// The slack works the other way here: a ratio of 2.9999 gives 3 cells, while 2.99 still gives 2.
int cellsDown(float length, float cell) {
  return static_cast<int>(std::floor(length / cell + 1e-3f));
}

// Height of the largest walkable surface (the floor), if any: the voxel grid is lined up
// with it so that agents stand exactly on it, not up to a cell above.
std::optional<float> mainFloorHeight(const NavGeometry& geometry, float maxSlopeDegrees) {
  const float minUp = std::cos(glm::radians(maxSlopeDegrees));
  float bestArea = 0.0f;
  std::optional<float> height;
  const std::vector<int>& tris = geometry.triangles;
  for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
    const Vec3 a = geometry.vertex(tris[t]);
    const Vec3 b = geometry.vertex(tris[t + 1]);
    const Vec3 c = geometry.vertex(tris[t + 2]);
    const Vec3 n = glm::cross(b - a, c - a);
    const float area = glm::length(n);
    // The cross product's length is twice the triangle's area, which is enough for comparing. Its
    // y over that length is the cosine of the slope, tested here without dividing: at a 45 degree
    // limit, a 30 degree triangle passes with 0.87 against 0.71. Triangles facing down and ones
    // without area are skipped, and triangles are judged singly, not summed per surface.
    if (area <= bestArea || n.y < minUp * area) continue;
    bestArea = area;
    height = std::max({a.y, b.y, c.y});
  }
  return height;
}

RecastBake fail(std::string why) {
  RecastBake result;
  result.error = std::move(why);
  return result;
}

}  // namespace

RecastBake bakeWithRecast(const NavGeometry& geometry, const NavSettings& settings) {
  // Written as negated comparisons so that NaN is refused too.
  if (!(settings.cellSize > 0.0f) || !(settings.cellHeight > 0.0f)) {
    return fail("cell size and height must be above 0");
  }
  if (geometry.triangleCount() == 0) return fail("no static solid volumes to walk on");

  rcConfig cfg{};
  cfg.cs = settings.cellSize;
  cfg.ch = settings.cellHeight;
  cfg.walkableSlopeAngle = settings.agentMaxSlope;
  cfg.walkableHeight = std::max(3, cellsUp(settings.agentHeight, cfg.ch));
  cfg.walkableClimb = std::max(0, cellsDown(settings.agentMaxClimb, cfg.ch));
  cfg.walkableRadius = std::max(0, cellsUp(settings.agentRadius, cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  // Converts a world area to cells: 2 square units at a cell size of 0.25 is 32 cells. The merge
  // limit below is already in cells, so its world size changes with the cell size.
  cfg.minRegionArea = static_cast<int>(settings.minRegionArea / (cfg.cs * cfg.cs));
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  cfg.detailSampleDist = cfg.cs * 6.0f;
  cfg.detailSampleMaxError = cfg.ch;

  const float* verts = geometry.vertices.data();
  const int nverts = geometry.vertexCount();
  const int* tris = geometry.triangles.data();
  const int ntris = geometry.triangleCount();
  rcCalcBounds(verts, nverts, cfg.bmin, cfg.bmax);
  if (const auto floor = mainFloorHeight(geometry, settings.agentMaxSlope)) {
    // Span tops round up to whole cells; a floor just under a cell boundary rounds onto it.
    const float cells = std::ceil((*floor - cfg.bmin[1]) / cfg.ch) + 1.0f;
    // With the floor at 0, the lowest point at -1 and cells of 0.25, this takes 4 + 1 = 5 cells
    // and puts the bottom at -1.2475. The floor is then 4.99 cells up and rounds to 5. The extra
    // cell keeps the bottom below the geometry despite the small upward shift.
    cfg.bmin[1] = *floor - cells * cfg.ch + 0.01f * cfg.ch;
  }
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

  BakeContext ctx;
  auto why = [&](const char* step) {
    return fail(std::string(step) + (ctx.firstError.empty() ? "" : ": " + ctx.firstError));
  };

  RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                     cfg.cs, cfg.ch)) {
    return why("heightfield");
  }
  // Marking only writes the walkable triangles, so the rest must start as null area.
  std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), RC_NULL_AREA);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, tris, ntris, areas.data());
  if (!rcRasterizeTriangles(&ctx, verts, nverts, tris, areas.data(), ntris, *solid,
                            cfg.walkableClimb)) {
    return why("rasterize");
  }
  // This filter can make spans walkable again, while the next two only take walkability away, so
  // it has to run first.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  RecastPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
  if (!chf ||
      !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
    return why("compact heightfield");
  }
  solid.reset();
  // Erosion comes before the distance field and regions, which are both worked out from the area
  // that is left.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return why("erode");
  if (!rcBuildDistanceField(&ctx, *chf)) return why("distance field");
  if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return why("regions");

  RecastPtr<rcContourSet> contours(rcAllocContourSet());
  if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen,
                                    *contours, RC_CONTOUR_TESS_WALL_EDGES)) {
    return why("contours");
  }
  RecastPtr<rcPolyMesh> poly(rcAllocPolyMesh());
  if (!poly || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *poly))
    return why("polygons");
  RecastPtr<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
  if (!detail || !rcBuildPolyMeshDetail(&ctx, *poly, *chf, cfg.detailSampleDist,
                                        cfg.detailSampleMaxError, *detail)) {
    return why("detail mesh");
  }
  if (poly->npolys == 0) return fail("no walkable surface");

  for (int i = 0; i < poly->npolys; ++i) {
    // A polygon with no flags is refused by Detour's query filters.
    poly->flags[i] = poly->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
  }

  dtNavMeshCreateParams params{};
  params.verts = poly->verts;
  params.vertCount = poly->nverts;
  params.polys = poly->polys;
  params.polyAreas = poly->areas;
  params.polyFlags = poly->flags;
  params.polyCount = poly->npolys;
  params.nvp = poly->nvp;
  params.detailMeshes = detail->meshes;
  params.detailVerts = detail->verts;
  params.detailVertsCount = detail->nverts;
  params.detailTris = detail->tris;
  params.detailTriCount = detail->ntris;
  // Detour takes these three in world units, not in the rounded cell counts of cfg.
  params.walkableHeight = settings.agentHeight;
  params.walkableRadius = settings.agentRadius;
  params.walkableClimb = settings.agentMaxClimb;
  rcVcopy(params.bmin, poly->bmin);
  rcVcopy(params.bmax, poly->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;

  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &data, &size)) return fail("navmesh data (mesh too large?)");
  dtNavMesh* mesh = dtAllocNavMesh();
  // With DT_TILE_FREE_DATA the mesh owns the data once init succeeds; after a failure it is still
  // ours, so both are freed here.
  if (mesh == nullptr || dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
    dtFree(data);
    dtFreeNavMesh(mesh);
    return fail("navmesh init");
  }
  RecastBake result;
  result.mesh = mesh;
  result.polygons = poly->npolys;
  return result;
}

}  // namespace engine
