// The corner darkening baked beside a scene: read back exactly, refused when damaged, not used
// once the scene changed, and what a block draws is the same with the bake as without.
#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/game_object.h"
#include "engine/render/darkening_bake.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/static_mesh_batch.h"
#include "tests/support/headless.h"

using namespace engine;

namespace {

// The codec tests and the scene tests look at the bake from two sides. The first encode this
// hand-made bake and decode it again, whole or spoiled; the scene tests let a loaded world record
// a real one, write it beside the scene and load again. The sample is uneven on purpose: three
// values beside two cuts, and a second mesh with neither, so a decoder that mixed up the two
// counts or tripped on empty lists would show.
DarkeningBake sample() {
    DarkeningBake b;
    b.files = {{"Scenes/Yard.json", 0x1234}, {"Materials/Brick.json", 99}};
    b.blocks = {{"Shed", {{7, {0x3u, 0u}, {1.f, 0.5f, 0.25f}}, {8, {}, {}}}}, {"Houses/Row", {{9, {0xffffffu}, {0.f, 1.f}}}}};
    return b;
}

TEST(DarkeningBake, ReadsBackWhatWasWritten) {
    DarkeningBake in = sample(), out;
    std::string why;
    ASSERT_TRUE(decodeDarkeningBake(encodeDarkeningBake(in), out, why)) << why;
    ASSERT_EQ(out.files.size(), 2u);
    EXPECT_EQ(out.files[1].path, "Materials/Brick.json");
    EXPECT_EQ(out.files[0].digest, 0x1234u);
    ASSERT_EQ(out.blocks.size(), 2u);
    EXPECT_EQ(out.blocks[1].path, "Houses/Row");
    ASSERT_EQ(out.blocks[0].meshes.size(), 2u);
    EXPECT_EQ(out.blocks[0].meshes[0].shape, 7u);
    EXPECT_EQ(out.blocks[0].meshes[0].values, (std::vector<float>{1.f, 0.5f, 0.25f}));
    EXPECT_EQ(out.blocks[0].meshes[0].cuts, (std::vector<uint32_t>{0x3u, 0u}));
    EXPECT_EQ(out.blocks[1].meshes[0].cuts, std::vector<uint32_t>{0xffffffu});
    EXPECT_TRUE(out.blocks[0].meshes[1].values.empty());
}

// Rewrites the trailing digest so that only the named fault is left.
std::string resealed(std::string bytes) {
    // The digest covers all bytes but the last eight, which hold it. The input must therefore be
    // at least eight bytes long, or the subtraction wraps round.
    const uint64_t d = darkeningDigest(std::string_view(bytes).substr(0, bytes.size() - 8));
    std::memcpy(bytes.data() + bytes.size() - 8, &d, 8);
    return bytes;
}

TEST(DarkeningBake, RefusesWhatIsNotAWholeUndamagedBake) {
    const std::string good = encodeDarkeningBake(sample());
    DarkeningBake ver = sample();
    // The version and the wild value go in before encoding, so these two cases need no resealing.
    ver.version = kDarkeningVersion + 1;
    DarkeningBake wild = sample();
    wild.blocks[0].meshes[0].values[1] = 7;
    // "xy" goes between the last block and the digest; once resealed, only the two surplus bytes
    // are wrong.
    std::string flipped = good, magic = good, hugeCount = good, trailing = good.substr(0, good.size() - 8) + "xy" + good.substr(good.size() - 8);
    // This one is not resealed: the stored digest no longer fits the bytes.
    flipped[40] ^= 1;
    magic[0] = 'X';
    const uint32_t many = 0xffffffffu;
    std::memcpy(hugeCount.data() + 12, &many, 4);  // the file count
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The last case drops 20 bytes, the digest and 12 bytes before it, then adds eight as room for
    // the new digest. The digest fits again, so the decoder has to notice the missing end by
    // itself.
    const Case cases[] = {
        {"empty", ""},
        {"cut short", good.substr(0, good.size() / 2)},
        {"a byte changed", flipped},
        {"another magic", magic},
        {"another version", encodeDarkeningBake(ver)},
        {"a value out of range", encodeDarkeningBake(wild)},
        {"a count out of range", resealed(hugeCount)},
        {"bytes after the last block", resealed(trailing)},
        {"cut short but resealed", resealed(good.substr(0, good.size() - 20) + std::string(8, '\0'))},
    };
    for (const Case& c : cases) {
        // Starts out filled, so the empty block list below proves that a refusal clears what the
        // caller passed in.
        DarkeningBake out = sample();
        std::string why;
        EXPECT_FALSE(decodeDarkeningBake(c.bytes, out, why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_TRUE(out.blocks.empty()) << c.what << ": nothing half read is kept";
    }
}

// A yard of touching boxes as a scene file, baked as tools/bake_darkening bakes it.
class BakedScene : public ::testing::Test {
protected:
    // The ground's top is at y = 0 (centre -0.5, height 1), and the crate and the wall both stand
    // on it. Those meeting edges give the corners that darken.
    static constexpr const char* kScene = R"({"objects": [{"name": "Yard", "components": [{"type": "StaticMeshBatch"}], "children": [
        {"name": "Ground", "position": [0, -0.5, 0], "scale": [8, 1, 8], "components": [{"type": "MeshRenderer"}]},
        {"name": "Crate", "position": [0, 0.5, 0], "components": [{"type": "MeshRenderer"}]},
        {"name": "Wall", "position": [1.5, 1, 0], "scale": [1, 2, 4], "components": [{"type": "MeshRenderer"}]}]}]})";

    void SetUp() override { sceneFile = dir.write("Scenes/Yard.json", kScene); }
    std::string bakeFile() const { return darkeningFile(dir.path(), "Yard"); }

    // The yard's darkened vertices as a fresh world loads it (from the bake, when it is used);
    // with `recording`, worked out and handed in.
    struct Loaded {
        std::vector<float> values;
        // Taken from the batch itself, since equal values alone could not tell a bake that was
        // read from one worked out again.
        bool fromBake = false;
        bool said = false;  // the log has `said` in it
    };
    // Each call builds a new world, so nothing but the files in `dir` carries over from one load
    // to the next. `made` receives the recorded blocks only; the caller fills in the files.
    Loaded load(bool recording, const std::string& said = "corner darkening", DarkeningBake* made = nullptr) {
        test::HeadlessWorld w;
        // Set before the scene loads, so that the blocks are recorded as they are worked out.
        w.world().system<DarkeningBakes>().setRecording(recording);
        Loaded out;
        EXPECT_TRUE(w.loadScene("Yard"));
        // The batch merges when it starts, so the merged mesh read below needs this frame.
        w.step(1);
        out.fromBake = w.find<StaticMeshBatch>("Yard")->darkeningFromBake();
        for (const MeshVertex& v : w.find("Yard")->component<MeshRenderer>()->customMesh->vertices) out.values.push_back(v.occlusion);
        out.said = w.log().contains(said);
        if (made) made->blocks = w.world().system<DarkeningBakes>().recorded();
        return out;
    }
    std::string read(const std::string& file) const {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Needs the scene file in place: its digest, taken from the bytes on disk, ties the bake to
    // that exact text.
    void bake() {
        DarkeningBake b;
        load(true, "", &b);
        b.files = {{"Scenes/Yard.json", darkeningDigest(read(sceneFile))}};
        // The stream is a temporary, closed at the end of the statement, so a load right after
        // finds the whole file.
        std::ofstream(bakeFile(), std::ios::binary) << encodeDarkeningBake(b);
    }

    test::TempDataDir dir;
    std::string sceneFile;
};

TEST_F(BakedScene, ABlockReadsItsBakeAndDrawsWhatItWouldHaveWorkedOut) {
    const Loaded worked = load(false);
    EXPECT_FALSE(worked.fromBake) << "no bake yet";
    // Without this, two lists of undarkened vertices would compare equal and prove nothing.
    ASSERT_TRUE(std::any_of(worked.values.begin(), worked.values.end(), [](float v) { return v < 0.9f; })) << "corners to darken";
    bake();
    const Loaded read = load(false);
    EXPECT_TRUE(read.fromBake);
    EXPECT_EQ(read.values, worked.values) << "the same values, vertex for vertex";
    EXPECT_FALSE(read.said) << "a current bake is used quietly";
}

TEST_F(BakedScene, AChangedSceneOrADamagedBakeIsNotUsedAndSaysSo) {
    bake();
    const std::string bytes = read(bakeFile());
    std::string moved = kScene;
    // The ground's "-0.5" does not match, so the crate's position is the first hit. Both texts are
    // 11 characters long: the file keeps its size and only its content differs.
    moved.replace(moved.find("[0, 0.5, 0]"), 11, "[2, 0.5, 2]");  // the crate, elsewhere
    struct Case {
        const char* what;
        std::function<void()> spoil;
        const char* said;
    };
    const Case cases[] = {
        {"the scene changed", [&] { dir.write("Scenes/Yard.json", moved); }, "Scenes/Yard.json changed since it was baked"},
        {"the bake is cut short", [&] { std::ofstream(bakeFile(), std::ios::binary) << bytes.substr(0, bytes.size() - 3); }, "is refused"},
        {"the bake is a folder",
         [&] {
             // The file has to go first, as a folder cannot be created under a name already taken.
             std::filesystem::remove(bakeFile());
             std::filesystem::create_directory(bakeFile());
         },
         "worked out at load instead"},
    };
    for (const Case& c : cases) {
        // Puts back the scene and the good bake, so that each case has just its own fault.
        // remove_all also clears a folder left at the bake's path, which a stream could not open
        // for writing.
        dir.write("Scenes/Yard.json", kScene);
        std::filesystem::remove_all(bakeFile());
        std::ofstream(bakeFile(), std::ios::binary) << bytes;
        c.spoil();
        const Loaded l = load(false, c.said);
        EXPECT_FALSE(l.fromBake) << c.what;
        EXPECT_TRUE(l.said) << c.what;
        // A refused bake must not leave the block undarkened.
        EXPECT_TRUE(std::any_of(l.values.begin(), l.values.end(), [](float v) { return v < 0.9f; })) << c.what << ": worked out instead";
    }
}

}  // namespace
