/*
 * Packs the corner darkening of a scene into one byte string, unpacks it again, and hands the
 * stored blocks out while a scene loads. encodeDarkeningBake appends the fields in a fixed order
 * and ends with a digest of everything before it; decodeDarkeningBake checks that digest first,
 * then walks the same order through Reader. DarkeningBakes::find triggers load when the active
 * scene has no bake read yet, and load keeps a bake only if every source file it names still has
 * the digest recorded for it. Any failure leaves the bake empty, so find returns null and the
 * caller does the work itself.
 */
#include "engine/render/darkening_bake.h"

#include <fmt/format.h>

#include <cmath>
#include <cstring>

#include "engine/core/file_read.h"
#include "engine/core/log.h"
#include "engine/data/resources.h"

namespace engine {

namespace {

constexpr char kMagic[8] = {'T', 'D', 'D', 'A', 'R', 'K', '0', '1'};
// Far above what a scene holds, low enough that no count can make a reader allocate wildly.
constexpr uint32_t kMaxFiles = 4096, kMaxBlocks = 1 << 16, kMaxMeshes = 1024;

void putU16(std::string& out, uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); }
void putU32(std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }
void putU64(std::string& out, uint64_t v) { out.append(reinterpret_cast<const char*>(&v), 8); }
// The length field has 16 bits, so both lines clamp to 65535: the length written and the bytes
// that follow must agree or every later field would be read from the wrong place.
void putText(std::string& out, const std::string& s) {
    putU16(out, uint16_t(std::min<size_t>(s.size(), 0xffff)));
    out.append(s.data(), std::min<size_t>(s.size(), 0xffff));
}

// Reads the bytes front to back; any read past the end fails, and stays failed.
class Reader {
public:
    explicit Reader(std::string_view b) : b_(b) {}
    template <class T>
    bool get(T& v) {
        // at_ never passes the end, so the subtraction cannot wrap. Comparing what is left, rather
        // than at_ plus a size, also keeps a huge request from overflowing.
        if (b_.size() - at_ < sizeof(T)) return false;
        std::memcpy(&v, b_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return true;
    }
    bool text(std::string& s) {
        uint16_t n = 0;
        if (!get(n) || b_.size() - at_ < n) return false;
        s.assign(b_.data() + at_, n);
        at_ += n;
        return true;
    }
    bool floats(std::vector<float>& v, uint32_t n) {
        // Dividing what is left by 4, instead of multiplying n, keeps a large n from wrapping
        // where size_t has 32 bits. The check comes before the resize, so a false count allocates
        // nothing.
        if ((b_.size() - at_) / 4 < n) return false;
        v.resize(n);
        if (n > 0) std::memcpy(v.data(), b_.data() + at_, size_t(n) * 4);
        at_ += size_t(n) * 4;
        return true;
    }
    size_t left() const { return b_.size() - at_; }

private:
    std::string_view b_;
    size_t at_ = 0;
};

}  // namespace

uint64_t darkeningDigest(std::string_view bytes) {
    uint64_t h = 1469598103934665603ull;
    // Read as unsigned, so bytes from 0x80 up are not sign-extended into the high bits before the
    // xor.
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string encodeDarkeningBake(const DarkeningBake& bake) {
    std::string out(kMagic, 8);
    putU32(out, bake.version);
    putU32(out, uint32_t(bake.files.size()));
    for (const auto& f : bake.files) {
        putText(out, f.path);
        putU64(out, f.digest);
    }
    putU32(out, uint32_t(bake.blocks.size()));
    for (const auto& b : bake.blocks) {
        putText(out, b.path);
        putU32(out, uint32_t(b.meshes.size()));
        for (const auto& m : b.meshes) {
            putU64(out, m.shape);
            putU32(out, uint32_t(m.cuts.size()));
            for (uint32_t c : m.cuts) putU32(out, c);
            putU32(out, uint32_t(m.values.size()));
            if (!m.values.empty()) out.append(reinterpret_cast<const char*>(m.values.data()), m.values.size() * 4);
        }
    }
    // The argument is worked out before putU64 appends, so the digest covers the magic and all the
    // fields but not itself. A bake with no files and no blocks comes to 8 + 4 + 4 + 4 + 8 = 28
    // bytes.
    putU64(out, darkeningDigest(out));
    return out;
}

bool decodeDarkeningBake(std::string_view bytes, DarkeningBake& out, std::string& why) {
    out = DarkeningBake();
    // Each refusal goes through here, so a caller that gets false never sees a half-filled bake.
    auto fail = [&](const char* reason) {
        why = reason;
        out = DarkeningBake();
        return false;
    };
    // 20 bytes hold the magic, a version and the digest: enough for the subtractions below, while
    // the Reader catches anything missing after that.
    if (bytes.size() < 8 + 4 + 8 || std::memcmp(bytes.data(), kMagic, 8) != 0) return fail("not a darkening bake");
    uint64_t digest = 0;
    std::memcpy(&digest, bytes.data() + bytes.size() - 8, 8);
    const std::string_view body = bytes.substr(0, bytes.size() - 8);
    if (darkeningDigest(body) != digest) return fail("damaged (its digest does not match)");
    Reader r(body.substr(8));
    uint32_t files = 0, blocks = 0;
    if (!r.get(out.version)) return fail("cut short");
    // Checked before the rest is parsed, since another version's values may not fit the meshes
    // made now.
    if (out.version != kDarkeningVersion) return fail("baked by another version of the darkening");
    if (!r.get(files) || files > kMaxFiles) return fail("a file count out of range");
    out.files.resize(files);
    for (auto& f : out.files)
        if (!r.text(f.path) || !r.get(f.digest)) return fail("cut short in its file list");
    if (!r.get(blocks) || blocks > kMaxBlocks) return fail("a block count out of range");
    out.blocks.resize(blocks);
    for (auto& b : out.blocks) {
        uint32_t meshes = 0;
        if (!r.text(b.path) || !r.get(meshes) || meshes > kMaxMeshes) return fail("a block cut short or out of range");
        b.meshes.resize(meshes);
        for (auto& m : b.meshes) {
            uint32_t parts = 0, n = 0;
            // Tests room for all the cut masks at once, before the resize; this is why the reads
            // in the loop below need no check of their own.
            if (!r.get(m.shape) || !r.get(parts) || r.left() / 4 < parts) return fail("a mesh cut short");
            m.cuts.resize(parts);
            for (uint32_t& c : m.cuts) r.get(c);
            if (!r.get(n) || !r.floats(m.values, n)) return fail("a mesh cut short");
            // Written as a negated range so that NaN, which fails both comparisons, is refused
            // too.
            for (float v : m.values)
                if (!(v >= 0 && v <= 1)) return fail("a darkening value out of range");
        }
    }
    if (r.left() != 0) return fail("bytes after its last block");
    return true;
}

std::string darkeningFile(const std::string& dataRoot, const std::string& scene) {
    return dataRoot + "/Scenes/" + scene + ".darkening";
}

void DarkeningBakes::load(const std::string& scene) {
    scene_ = scene;
    // Set before anything can fail, so a missing or refused bake is tried and logged once, not
    // again for each block that asks.
    loaded_ = true;
    bake_ = DarkeningBake();
    taken_.clear();
    if (scene.empty() || Resources::dataRoot().empty()) return;
    const std::string file = darkeningFile(Resources::dataRoot(), scene);
    std::string bytes, why;
    switch (readRegularFile(file, FileKind::Darkening, bytes, why)) {
        case FileRead::Ok: break;
        case FileRead::Missing: return;  // a scene without blocks, or one never baked
        default:
            Log::warning(fmt::format("corner darkening: {} {}; worked out at load instead", file, why));
            return;
    }
    // Decoded into a local and moved to bake_ only after the digests match; the early returns
    // leave bake_ empty.
    DarkeningBake bake;
    if (!decodeDarkeningBake(bytes, bake, why)) {
        Log::warning(fmt::format("corner darkening: {} is refused: {}; worked out at load instead", file, why));
        return;
    }
    // Stale when any file it was made from reads otherwise now.
    for (const auto& f : bake.files) {
        std::string text, err;
        if (f.path.find("..") != std::string::npos || readRegularFile(Resources::dataRoot() + "/" + f.path, FileKind::Scene, text, err) != FileRead::Ok ||
            darkeningDigest(text) != f.digest) {
            Log::warning(fmt::format("corner darkening: {} is not used: {} changed since it was baked; worked out at load "
                                     "instead (bake it again: cmake --build build --target bake_data)",
                                     file, f.path));
            return;
        }
    }
    bake_ = std::move(bake);
    // Runs parallel to bake_.blocks, which find relies on when it uses one index for both.
    taken_.assign(bake_.blocks.size(), false);
}

// Blocks sharing a path are handed out in file order: with two of them, the first call gets the
// first, the second call the second, and a third gets null. The pointer reaches into bake_, so it
// holds only until the next load.
const DarkeningBake::Block* DarkeningBakes::find(World& w, const std::string& path) {
    if (!loaded_ || scene_ != w.activeScene()) load(w.activeScene());
    for (size_t i = 0; i < bake_.blocks.size(); ++i)
        if (!taken_[i] && bake_.blocks[i].path == path) {
            taken_[i] = true;
            return &bake_.blocks[i];
        }
    return nullptr;
}

}  // namespace engine
