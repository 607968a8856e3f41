#pragma once
// The corner darkening of a scene's static blocks (StaticMeshBatch), worked out once by
// tools/bake_darkening and shipped beside the scene: data/Scenes/<scene>.darkening. Looking
// around every vertex of the town's blocks takes most of a second (seconds on a phone); reading
// the values back takes a millisecond.
//
// The file is keyed by what it was baked from: the digest of each file the blocks are made of
// (the scene, the templates and materials their parts name) and the version of the darkening
// itself (kDarkeningVersion). A bake whose files changed since is stale and not used, a file
// that does not read back (cut short, a byte changed, a count out of range) is refused; either
// way the game says so once and works the darkening out at load, as without a bake. A block's
// bake holds how each part's faces are cut and the value at each vertex; it is used only when
// the merged mesh comes out in the shape it was baked for.
//
// Layout (little-endian): "TDDARK01", version (u32), the files (u32 count; each a path of u16
// length, relative to the data folder, and its digest, u64), the blocks (u32 count; each its
// object's path, u16 length, and its meshes, u32 count; each a shape digest, u64, a part count,
// u32, and that many cut masks, u32, a vertex count, u32, and that many floats), then the
// digest of all the bytes before it (u64).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"

namespace engine {

// Bump when the darkening or the cutting of box faces changes what a merge makes.
constexpr uint32_t kDarkeningVersion = 1;

struct DarkeningBake {
    struct File {
        std::string path;  // under the data folder, "Scenes/Town Scene.json"
        uint64_t digest = 0;
    };
    struct Mesh {
        uint64_t shape = 0;          // Mesh::MergeInfo::shape
        std::vector<uint32_t> cuts;  // Mesh::MergeInfo::cuts, one a part
        std::vector<float> values;   // one a vertex
    };
    struct Block {
        std::string path;  // the StaticMeshBatch's object (World::pathOf)
        std::vector<Mesh> meshes;
    };
    uint32_t version = kDarkeningVersion;
    std::vector<File> files;
    std::vector<Block> blocks;
};

// The digest files are keyed by (64-bit FNV-1a).
uint64_t darkeningDigest(std::string_view bytes);
std::string encodeDarkeningBake(const DarkeningBake& bake);
// False with `why` for anything that is not a whole, undamaged bake of this version.
bool decodeDarkeningBake(std::string_view bytes, DarkeningBake& out, std::string& why);
// The file beside a scene: <data>/Scenes/<scene>.darkening.
std::string darkeningFile(const std::string& dataRoot, const std::string& scene);

// A world's bakes: the StaticMeshBatches of the active scene ask it for their values.
class DarkeningBakes : public System {
public:
    explicit DarkeningBakes(World&) {}

    // The values baked for the block at `path` (each block once, in the order they ask), or
    // null: no bake, a stale or damaged one (said once in the log), or no block of that path.
    const DarkeningBake::Block* find(World& w, const std::string& path);

    // Baking: blocks work their darkening out and hand it in instead of asking.
    void setRecording(bool on) { recording_ = on; }
    bool recording() const { return recording_; }
    void record(DarkeningBake::Block block) { recorded_.push_back(std::move(block)); }
    const std::vector<DarkeningBake::Block>& recorded() const { return recorded_; }

    // Each load of a scene reads its bake afresh.
    void sceneUnloading(World&, const std::string&) override { loaded_ = false; }

private:
    void load(const std::string& scene);
    std::string scene_;
    bool loaded_ = false;
    DarkeningBake bake_;
    std::vector<bool> taken_;
    bool recording_ = false;
    std::vector<DarkeningBake::Block> recorded_;
};

}  // namespace engine
