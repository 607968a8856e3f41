/*
 * Turns static collision triangles into the binary data of a single Detour navigation mesh tile.
 * Recast voxelises the triangles, removes what the agent cannot stand on, and grows regions that
 * become contours, polygons and a finer height mesh; Detour then packs these into one block of
 * bytes. Each stage reads the result of earlier ones, so their order is fixed, and the first
 * failure ends the bake with a message. A hash over the settings lets bakes with different
 * settings be told apart.
 */
#include "engine/nav/nav_bake.h"

#include <Recast.h>
#include <DetourNavMeshBuilder.h>
#include <DetourAlloc.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace engine {

uint64_t NavBakeSettings::hash() const {
    // Only values listed here affect the hash, and their order matters too. A new setting that
    // changes the bake has to be added.
    const float v[] = {agentRadius, agentHeight, agentClimb, walkableSlope, cellSize, cellHeight};
    uint64_t h = 1469598103934665603ull;
    // Hashes the bytes, not the numbers: 0.0 and -0.0 compare equal but hash differently.
    auto* p = reinterpret_cast<const unsigned char*>(v);
    for (size_t i = 0; i < sizeof v; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

namespace {
// One deleter for all Recast types, chosen by overload. With Owned, every early return in the bake
// frees what was built so far.
struct Free {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T> using Owned = std::unique_ptr<T, Free>;

constexpr unsigned short kWalkFlag = 1;  // every walkable polygon; the default filter needs a flag
}  // namespace

// Clears out first and fills it only at the very end, so it is empty after any failure. The error
// text is written only on failure.
bool bakeNavData(const StaticGeometry& g, const NavBakeSettings& s, std::vector<unsigned char>& out, std::string& error) {
    out.clear();
    if (g.triangles.empty()) {
        error = "no static colliders to bake";
        return false;
    }
    // Written as negated comparisons so that a NaN, for which every comparison is false, is
    // refused too.
    if (!(s.cellSize > 0.01f) || !(s.cellHeight > 0.01f) || !(s.agentHeight > 0) || !(s.agentRadius >= 0)) {
        error = "cellSize, cellHeight and agentHeight must be positive";
        return false;
    }
    // The agent's size in voxels must be a count Recast can work with.
    const double voxels[] = {std::ceil(double(s.agentHeight) / s.cellHeight), std::floor(double(s.agentClimb) / s.cellHeight),
                             std::ceil(double(s.agentRadius) / s.cellSize)};
    // Checked in double before the casts to int below, since converting a float too large for int
    // is undefined. A NaN fails this test as well.
    for (double v : voxels)
        if (!(v < 4096)) {
            error = "the agent is too large for the cell size (over 4096 cells)";
            return false;
        }
    // Relies on a vertex being exactly three packed floats.
    const float* verts = reinterpret_cast<const float*>(g.vertices.data());
    const int nverts = int(g.vertices.size());
    const int* tris = g.triangles.data();
    const int ntris = int(g.triangles.size() / 3);

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.walkableSlope;
    // Height and radius round up and climb rounds down, so the voxel agent is never smaller or
    // more able than the real one. With cells of 0.25, a height of 1.8 gives 8 cells and a climb
    // of 0.4 gives 1.
    cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = int(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
    // Converts 12 world units to cells: 48 at a cell size of 0.25. The two region areas below are
    // already counts of cells, so their real size changes with cellSize.
    cfg.maxEdgeLen = int(12.f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    // Six is also the most vertices Detour allows in a polygon.
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(verts, nverts, cfg.bmin, cfg.bmax);
    // Adds headroom above the highest surface; a flat floor alone would give bounds with no
    // height.
    cfg.bmax[1] += s.agentHeight;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    if (cfg.width > 4096 || cfg.height > 4096) {
        error = "the geometry is too large for one tile at this cellSize";
        return false;
    }

    rcContext ctx(false);
    Owned<rcHeightfield> hf(rcAllocHeightfield());
    if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        error = "out of memory for the heightfield";
        return false;
    }
    // Zero means not walkable. The next call only marks triangles that are flat enough and face
    // up, and leaves the others as they are.
    std::vector<unsigned char> areas(size_t(ntris), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, tris, ntris, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts, nverts, tris, areas.data(), ntris, *hf, cfg.walkableClimb)) {
        error = "rasterising the triangles failed";
        return false;
    }
    // This filter can make spans walkable, while the next two only take walkability away, so it
    // runs first.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

    Owned<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf)) {
        error = "building the compact heightfield failed";
        return false;
    }
    hf.reset();
    // The inside of a closed solid (the floor of a box shell) is not walkable. Its top surface
    // stays (a ground slab, a low step, a roof), so the marked band stops two cells below it.
    std::vector<float> outline;
    for (const auto& solid : g.solids) {
        outline.clear();
        // The outline is 2D, with its y used as world z. The heights of the marked band come from
        // lo and hi, not from these points.
        for (const Vec2& p : solid.outline) outline.insert(outline.end(), {p.x, solid.minY, p.y});
        // With cells 0.25 high, a solid from 0 to 3 is marked from -0.25 to 2.5: the floor inside
        // goes, the top at 3 stays. A solid no thicker than one cell has no band and is skipped.
        float lo = solid.minY - cfg.ch, hi = solid.maxY - 2 * cfg.ch;
        if (hi <= lo) continue;
        rcMarkConvexPolyArea(&ctx, outline.data(), int(solid.outline.size()), lo, hi, RC_NULL_AREA, *chf);
    }
    // Runs after the solids are marked, so the agent's radius is kept clear of them too. The
    // regions need the distance field built just before.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        error = "building the walkable regions failed";
        return false;
    }
    Owned<rcContourSet> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
        error = "building the region contours failed";
        return false;
    }
    Owned<rcPolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
        error = "building the polygon mesh failed";
        return false;
    }
    Owned<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
        error = "building the detail mesh failed";
        return false;
    }
    if (pmesh->npolys == 0) {
        error = "no walkable surface";
        return false;
    }
    for (int i = 0; i < pmesh->npolys; ++i) {
        // Recast's walkable id becomes area 0, the plain ground type for Detour. Recast's own use
        // of 0 for blocked cells no longer matters, as those yield no polygons.
        if (pmesh->areas[i] == RC_WALKABLE_AREA) pmesh->areas[i] = 0;
        pmesh->flags[i] = kWalkFlag;
    }

    // Holds pointers into pmesh and dmesh, not copies, so both must live until the data is
    // created. The agent's size is given in world units here, not in cells.
    dtNavMeshCreateParams p{};
    p.verts = pmesh->verts;
    p.vertCount = pmesh->nverts;
    p.polys = pmesh->polys;
    p.polyAreas = pmesh->areas;
    p.polyFlags = pmesh->flags;
    p.polyCount = pmesh->npolys;
    p.nvp = pmesh->nvp;
    p.detailMeshes = dmesh->meshes;
    p.detailVerts = dmesh->verts;
    p.detailVertsCount = dmesh->nverts;
    p.detailTris = dmesh->tris;
    p.detailTriCount = dmesh->ntris;
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentClimb;
    std::memcpy(p.bmin, pmesh->bmin, sizeof p.bmin);
    std::memcpy(p.bmax, pmesh->bmax, sizeof p.bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) {
        error = "creating the navigation data failed (too many vertices for one tile?)";
        return false;
    }
    // Detour allocated the block, so it is copied out and returned through dtFree, not delete or
    // free.
    out.assign(data, data + size);
    dtFree(data);
    return true;
}

}  // namespace engine
