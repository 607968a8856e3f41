/*
 * Packs a baked Detour tile into a byte string with a 32-byte header, and takes it back out only
 * after checking it. Writing goes from writeNavCache through encodeNavCache to a temporary file,
 * which is then renamed. Reading goes from readNavCache to decodeNavCache, which compares magic,
 * key, size and checksum and lets checkNavTile walk the tile itself. Each step relies on the ones
 * before it, so their order matters. A refusal returns false with a reason, and a failed write
 * returns false alone.
 */
#include "engine/nav/nav_cache.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/file_read.h"

namespace engine {

namespace {
// Eight characters without a terminating zero, so it is compared and copied by length. Changing it
// makes decodeNavCache refuse all files written before.
constexpr char kMagic[8] = {'T', 'D', 'N', 'A', 'V', '0', '0', '2'};
// Four fields of 8 bytes, at offsets 0, 8, 16 and 24.
constexpr size_t kHeaderSize = 32;  // magic, key, size, checksum
constexpr uint64_t kMaxData = 1ull << 30;
constexpr float kMaxCoordinate = 1e6f;
constexpr float kSlack = 1.f;  // metres a vertex may lie outside the tile's bounds

// Covers the payload only, not the header. Writer and reader share it, so a change here turns
// existing caches into damaged ones.
uint64_t checksum(const unsigned char* p, size_t n) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

// Copied, as the bytes may not be aligned for a uint64_t. The byte order is the machine's own, the
// same that appendU64 writes.
uint64_t readU64(const char* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
void appendU64(std::string& out, uint64_t v) { out.append(reinterpret_cast<const char*>(&v), 8); }

// Element `i` of an array of T starting at byte `offset` (copied: the data has no alignment).
template <class T>
T element(const unsigned char* data, size_t offset, size_t i) {
    // Nothing is checked here: the caller must know that the element lies inside the data.
    T v;
    std::memcpy(&v, data + offset + i * sizeof(T), sizeof(T));
    return v;
}

// Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8.
size_t align4(size_t n) { return (n + 3) & ~size_t(3); }

bool finite(const float* v, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}
}  // namespace

// Works from the header inwards: the counts are limited before sizes are computed from them, and
// the sizes are matched with `size` before an array is read. On failure `why` gets the first fault
// found.
bool checkNavTile(const unsigned char* data, size_t size, std::string& why) {
    auto fail = [&](const char* reason) {
        why = reason;
        return false;
    };
    if (size < sizeof(dtMeshHeader)) return fail("shorter than a tile header");
    dtMeshHeader h;
    std::memcpy(&h, data, sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return fail("not a navigation tile of this version");
    // The counts are signed: a negative one would become huge as a size_t. The upper limit of
    // 16777216 keeps the 64-bit sums of array sizes below from wrapping.
    const int counts[] = {h.polyCount, h.vertCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount,
                          h.detailTriCount, h.bvNodeCount, h.offMeshConCount, h.offMeshBase};
    for (int c : counts)
        if (c < 0 || c > (1 << 24)) return fail("a count out of range");
    if (h.polyCount == 0 || h.vertCount < 3 || h.maxLinkCount < 1) return fail("an empty tile");
    // Without off-mesh connections their base is simply the number of polygons.
    if (h.offMeshConCount != 0 || h.offMeshBase != h.polyCount) return fail("off-mesh connections");
    if (h.detailMeshCount != h.polyCount) return fail("a detail mesh per polygon is missing");
    // Reads three floats in a row from walkableHeight on: the height, radius and climb, which are
    // neighbours in Detour's header.
    if (!finite(&h.walkableHeight, 3) || !finite(h.bmin, 3) || !finite(h.bmax, 3) || !std::isfinite(h.bvQuantFactor))
        return fail("a bound that is no number");
    // Only the height may be zero, as for a perfectly flat floor.
    if (!(h.bmax[0] > h.bmin[0] && h.bmax[1] >= h.bmin[1] && h.bmax[2] > h.bmin[2])) return fail("empty bounds");
    // Coordinates within a million metres, so that no distance Detour works out overflows.
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(h.bmin[i]) <= kMaxCoordinate && std::fabs(h.bmax[i]) <= kMaxCoordinate)) return fail("bounds out of range");
    auto inBounds = [&](size_t offset, int count) {
        for (int v = 0; v < count; ++v)
            for (int i = 0; i < 3; ++i) {
                float c = element<float>(data, offset, size_t(v) * 3 + size_t(i));
                if (!(c >= h.bmin[i] - kSlack && c <= h.bmax[i] + kSlack)) return false;  // NaN fails too
            }
        return true;
    };

    // The layout Detour reads: each array after the other, each padded to 4 bytes.
    const size_t verts = align4(sizeof(dtMeshHeader));
    const size_t polys = verts + align4(sizeof(float) * 3 * size_t(h.vertCount));
    const size_t links = polys + align4(sizeof(dtPoly) * size_t(h.polyCount));
    const size_t detailMeshes = links + align4(sizeof(dtLink) * size_t(h.maxLinkCount));
    const size_t detailVerts = detailMeshes + align4(sizeof(dtPolyDetail) * size_t(h.detailMeshCount));
    const size_t detailTris = detailVerts + align4(sizeof(float) * 3 * size_t(h.detailVertCount));
    const size_t bvTree = detailTris + align4(4 * size_t(h.detailTriCount));
    const size_t end = bvTree + align4(sizeof(dtBVNode) * size_t(h.bvNodeCount));
    // An exact match also means that elements below the header's counts lie inside the data; the
    // loops below depend on that.
    if (end != size) return fail("its size does not match its header");

    if (!inBounds(verts, h.vertCount)) return fail("a vertex outside the tile's bounds");
    if (!inBounds(detailVerts, h.detailVertCount)) return fail("a detail vertex outside the tile's bounds");

    for (int i = 0; i < h.polyCount; ++i) {
        const auto p = element<dtPoly>(data, polys, size_t(i));
        if (p.getType() != DT_POLYTYPE_GROUND || p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON)
            return fail("a polygon of a kind the bake never makes");
        for (int k = 0; k < p.vertCount; ++k) {
            if (p.verts[k] >= h.vertCount) return fail("a polygon vertex out of range");
            // A neighbour inside the tile is its index + 1; outside links are never followed in one tile.
            if (!(p.neis[k] & DT_EXT_LINK) && p.neis[k] > h.polyCount) return fail("a polygon neighbour out of range");
        }
        const auto d = element<dtPolyDetail>(data, detailMeshes, size_t(i));
        // Added in 64 bits: a base of 4294967295 plus 2 would wrap to 1 in 32 bits and pass.
        if (uint64_t(d.vertBase) + d.vertCount > uint64_t(h.detailVertCount) ||
            uint64_t(d.triBase) + d.triCount > uint64_t(h.detailTriCount))
            return fail("a detail mesh out of range");
        // Detour's nearest-point search takes an edge of the detail mesh for granted: at least
        // one triangle, each with three different corners, and an edge on the polygon's border.
        if (d.triCount == 0) return fail("a polygon without detail triangles");
        bool border = false;
        for (int t = 0; t < d.triCount; ++t) {
            // Four bytes per triangle: three corners and the edge flags. Corners below p.vertCount
            // are the polygon's own, the following ones its detail vertices: with 4 and 2 of them,
            // 0 to 5 are valid and 6 is refused.
            const unsigned char* tri = data + detailTris + (size_t(d.triBase) + size_t(t)) * 4;
            for (int k = 0; k < 3; ++k)
                if (tri[k] >= p.vertCount + d.vertCount) return fail("a detail triangle vertex out of range");
            if (tri[0] == tri[1] || tri[1] == tri[2] || tri[0] == tri[2]) return fail("a detail triangle with a repeated corner");
            // The flags take two bits per edge, and 0x15 (binary 010101) picks the low bit of
            // each.
            border = border || (tri[3] & 0x15) != 0;  // DT_DETAIL_EDGE_BOUNDARY on any of its edges
        }
        if (!border) return fail("a detail mesh without a border edge");
    }

    if (h.bvNodeCount > 0) {
        // Quantised node bounds are 16-bit.
        float extent = std::max(h.bmax[0] - h.bmin[0], std::max(h.bmax[1] - h.bmin[1], h.bmax[2] - h.bmin[2]));
        // The factor turns metres into node units, so the longest side must fit: at a factor of 4,
        // 10000 m gives 40000 and passes, while 20000 m gives 80000 and fails.
        if (!(h.bvQuantFactor > 0) || double(h.bvQuantFactor) * extent > 65535.0) return fail("a bounding tree scale out of range");
        for (int i = 0; i < h.bvNodeCount; ++i) {
            // A negative index is the number of nodes to skip: at node 6 of 10, -4 lands exactly
            // on the end and passes, -5 does not. Widening before the negation keeps the lowest
            // int from overflowing.
            const auto n = element<dtBVNode>(data, bvTree, size_t(i));
            // A leaf names a polygon; any other node skips its subtree, staying inside the tree.
            if (n.i >= 0 ? n.i >= h.polyCount : -int64_t(n.i) > int64_t(h.bvNodeCount - i))
                return fail("a bounding tree node out of range");
        }
    }
    return true;
}

bool decodeNavCache(std::string_view bytes, uint64_t key, std::vector<unsigned char>& data, std::string& why) {
    // Emptied first and filled only at the end, so a refusal leaves it empty.
    data.clear();
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, 8) != 0) {
        why = "not a navigation cache of this version";
        return false;
    }
    if (readU64(bytes.data() + 8) != key) {
        why = "baked from other input";
        return false;
    }
    uint64_t size = readU64(bytes.data() + 16);
    // The subtraction cannot wrap, because the first test made sure of a whole header.
    if (size == 0 || size > kMaxData || size != bytes.size() - kHeaderSize) {
        why = "cut short or padded";
        return false;
    }
    const auto* payload = reinterpret_cast<const unsigned char*>(bytes.data() + kHeaderSize);
    if (checksum(payload, size_t(size)) != readU64(bytes.data() + 24)) {
        why = "damaged (checksum mismatch)";
        return false;
    }
    std::string bad;
    // The checksum only shows that the bytes are those once written; whether they form a usable
    // tile is decided here.
    if (!checkNavTile(payload, size_t(size), bad)) {
        why = "holds no usable tile (" + bad + ")";
        return false;
    }
    data.assign(payload, payload + size);
    return true;
}

// Writes the fields in the order decodeNavCache reads them and does not check the data: an empty
// vector gives a bare header, which decoding refuses.
std::string encodeNavCache(uint64_t key, const std::vector<unsigned char>& data) {
    std::string out(kMagic, 8);
    appendU64(out, key);
    appendU64(out, data.size());
    appendU64(out, checksum(data.data(), data.size()));
    out.append(reinterpret_cast<const char*>(data.data()), data.size());
    return out;
}

bool readNavCache(const std::string& file, uint64_t key, std::vector<unsigned char>& data, std::string& why) {
    std::string bytes;
    // A failed read returns before decoding, so `data` then keeps what it held.
    if (readRegularFile(file, FileKind::NavCache, bytes, why) != FileRead::Ok) return false;
    return decodeNavCache(bytes, key, data, why);
}

bool writeNavCache(const std::string& file, uint64_t key, const std::vector<unsigned char>& data) {
    // Beside the target, so that the rename stays within one directory.
    const std::string tmp = file + ".tmp";
    bool written = false;
    {
        // The inner scope closes the stream before the rename, which Windows may refuse for an
        // open file.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (out) {
            std::string bytes = encodeNavCache(key, data);
            out.write(bytes.data(), std::streamsize(bytes.size()));
            // Flushed before the result is taken, since a full disk may show only when the buffer
            // is written out.
            written = bool(out.flush());
        }
    }
    std::error_code ec;
    if (written) std::filesystem::rename(tmp, file, ec);
    if (written && !ec) return true;
    // Reached when the write or the rename failed: the leftover is removed, and the error code
    // overload keeps this from throwing.
    std::filesystem::remove(tmp, ec);
    return false;
}

}  // namespace engine
