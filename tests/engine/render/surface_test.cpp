// Surfaces without a GL context: material files, texture coordinates in metres, the corner
// darkening a static batch bakes, and the quality setting and its governor.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_quality.h"
#include "engine/render/screen_capture.h"
#include "engine/render/static_mesh_batch.h"
#include "engine/render/texture_layers.h"
#include "tests/support/headless.h"

using namespace engine;

namespace {

class Materials : public ::testing::Test {
protected:
    void SetUp() override {
        std::string err;
        std::vector<uint8_t> px(4 * 4 * 4, 200);
        std::filesystem::create_directories(h.data().path() + "/Textures");
        ASSERT_TRUE(writePng(h.data().path() + "/Textures/Grey.png", px, 4, 4, &err)) << err;
    }
    std::shared_ptr<Material> load(const std::string& path, std::string* err = nullptr) {
        return Resources::load<Material>(path, err);
    }
    test::HeadlessWorld h;
};

TEST_F(Materials, AFileNamesItsTextureAndMappingAndIsSharedPerPath) {
    h.data().write("Materials/Wall.json",
                   R"({"texture": "Textures/Grey", "color": [1, 0.5, 0.5, 1], "mapping": 1, "tileSize": [2, 1.5], "tileOffset": [0.5, 0]})");
    h.data().write("Materials/Other.json", R"({"texture": "Textures/Grey"})");
    auto m = load("Materials/Wall");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->mapping, UvMapping::Box);
    EXPECT_EQ(m->tileSize, Vec2(2, 1.5f));
    EXPECT_EQ(m->tileOffset, Vec2(0.5f, 0));
    EXPECT_FLOAT_EQ(m->color.g, 0.5f);
    ASSERT_TRUE(m->texture);
    EXPECT_EQ(m->texture->width, 4);
    EXPECT_EQ(load("Materials/Wall"), m) << "one instance per path";
    EXPECT_EQ(load("Materials/Other")->texture, m->texture) << "one texture per path, whoever names it";

    // A renderer in a scene names it through its field.
    auto r = h.loadJson(R"({"objects": [{"name": "A", "components": [{"type": "MeshRenderer", "material": "Materials/Wall"}]},
                                        {"name": "B", "components": [{"type": "MeshRenderer", "material": "Materials/Wall"}]}]})");
    ASSERT_TRUE(r.ok) << r.message();
    EXPECT_EQ(h.find<MeshRenderer>("A")->material, m);
    EXPECT_EQ(h.find<MeshRenderer>("B")->material, m);
}

TEST_F(Materials, BadFilesNameTheFileAndTheField) {
    struct Case {
        const char* text;
        const char* expected;  // after "<file>: "
    };
    const Case cases[] = {
        {R"({"texture": "Textures/Grey", "shine": 2})", "/shine: unknown field"},
        {R"({"mapping": 7})", "/mapping: must be 0 (mesh), 1 (box) or 2 (cylinder)"},
        {R"({"tileSize": [0, 1]})", "/tileSize: both sizes must be greater than 0"},
        {R"({"texture": "Textures/Gone"})", "/texture: "},
        {R"({"color": "red"})", "/color:"},
        {R"({"texture": )", "syntax error"},
        {R"([1, 2])", "expected a material"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string path = "Materials/Bad" + std::to_string(n++);
        h.data().write(path + ".json", c.text);
        std::string err;
        EXPECT_FALSE(load(path, &err));
        EXPECT_NE(err.find(path + ".json"), std::string::npos) << err;
        EXPECT_NE(err.find(c.expected), std::string::npos) << err;
    }
    // A scene naming a missing material fails at the renderer's field.
    auto r = h.loadJson(R"({"objects": [{"name": "A", "components": [{"type": "MeshRenderer", "material": "Materials/None"}]}]})",
                        "Scene.json");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message().find("Scene.json: /objects/0/components/0/material: missing asset 'Materials/None'"), std::string::npos)
        << r.message();
}

// A damaged material is read once and reported once, however many renderers name it: later
// references in the same scene add nothing, and a later scene fails the same way without reading
// the file again (here it is gone by then, and the message still names its fault).
TEST_F(Materials, ADamagedMaterialIsReadAndReportedOnce) {
    const std::string file = h.data().write("Materials/Torn.json", R"({"tileSize": [1, 2, 3, 4, 5, 6]})");
    std::string scene = R"({"objects": [)";
    for (int i = 0; i < 5; ++i)
        scene += std::string(i ? ", " : "") + R"({"name": "W)" + std::to_string(i) +
                 R"(", "components": [{"type": "MeshRenderer", "material": "Materials/Torn"}]})";
    scene += "]}";
    auto r = h.loadJson(scene, "Street.json");
    EXPECT_FALSE(r.ok);
    const std::string msg = r.message();
    const std::string fault = "Materials/Torn.json: /tileSize:";
    ASSERT_NE(msg.find("Street.json: /objects/0/components/0/material: "), std::string::npos) << msg;
    EXPECT_EQ(msg.find(fault), msg.rfind(fault)) << "reported more than once:\n" << msg;

    std::filesystem::remove(file);
    auto again = h.loadJson(R"({"objects": [{"name": "X", "components": [{"type": "MeshRenderer", "material": "Materials/Torn"}]}]})",
                            "Square.json");
    EXPECT_FALSE(again.ok);
    EXPECT_NE(again.message().find("Square.json: /objects/0/components/0/material: "), std::string::npos) << again.message();
    EXPECT_NE(again.message().find(fault), std::string::npos) << again.message();
}

// The range of a face's texture coordinates: the vertices facing `normal`.
struct UvRange {
    Vec2 lo{1e9f}, hi{-1e9f};
    int count = 0;
};
UvRange faceUv(const Mesh& m, Vec3 normal) {
    UvRange r;
    for (const MeshVertex& v : m.vertices)
        if (glm::dot(v.normal, normal) > 0.99f) {
            r.lo = glm::min(r.lo, v.uv);
            r.hi = glm::max(r.hi, v.uv);
            ++r.count;
        }
    return r;
}

// Colours pack as bytes: each channel clamped to 0..1, a channel that is no number as 0.
TEST(MeshColours, ChannelsPackClampedAndNoNumberAsZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(packColor({1, 0, 0.5f, 1}), 0xff8000ffu);
    EXPECT_EQ(packColor({2, -1, 0, 1}), 0xff0000ffu);
    EXPECT_EQ(packColor({nan, 1, nan, 1}), 0xff00ff00u);
}

TEST(MeshMapping, BoxAndCylinderMappingMeasureTheObjectInMetres) {
    auto box = Mesh::primitive("box");
    auto mapped = Mesh::mapped(box, {4, 3, 2}, UvMapping::Box);
    struct Case {
        Vec3 normal;
        Vec2 size;  // metres across the face: (u, v)
    };
    for (Case c : {Case{{1, 0, 0}, {2, 3}}, Case{{-1, 0, 0}, {2, 3}}, Case{{0, 0, 1}, {4, 3}}, Case{{0, 0, -1}, {4, 3}},
                   Case{{0, 1, 0}, {4, 2}}}) {
        UvRange r = faceUv(*mapped, c.normal);
        EXPECT_EQ(r.lo, Vec2(0)) << c.normal.x << c.normal.y << c.normal.z;
        EXPECT_EQ(r.hi, c.size) << c.normal.x << c.normal.y << c.normal.z;
    }
    // Seen from outside, u grows to the right: on the face towards -z (seen looking along +z)
    // with x, on the face towards +z against it; v grows upwards.
    for (const MeshVertex& v : mapped->vertices) {
        if (v.normal.z < -0.99f) EXPECT_FLOAT_EQ(v.uv.x, (v.position.x + 0.5f) * 4);
        if (v.normal.z > 0.99f) EXPECT_FLOAT_EQ(v.uv.x, (0.5f - v.position.x) * 4);
        if (std::abs(v.normal.y) < 0.01f) EXPECT_FLOAT_EQ(v.uv.y, (v.position.y + 0.5f) * 3);
    }
    EXPECT_EQ(Mesh::mapped(box, {4, 3, 2}, UvMapping::Box), mapped) << "the same scale shares the copy";
    EXPECT_NE(Mesh::mapped(box, {4, 3, 3}, UvMapping::Box), mapped);
    EXPECT_EQ(Mesh::mapped(box, {4, 3, 2}, UvMapping::Mesh), box);
    EXPECT_EQ(faceUv(*box, {1, 0, 0}).hi, Vec2(1)) << "the primitive itself keeps its 0..1 coordinates";
    // An object scaled beyond any use (from data or the console) still maps, and shares its copy.
    auto huge = Mesh::mapped(box, {1e30f, 3, 2}, UvMapping::Box);
    ASSERT_TRUE(huge);
    EXPECT_EQ(Mesh::mapped(box, {1e30f, 3, 2}, UvMapping::Box), huge);

    // A drum 0.6 m wide and 1.2 m tall: once round is pi * 0.6 m; the caps lie flat.
    auto drum = Mesh::mapped(Mesh::primitive("cylinder"), {0.6f, 0.6f, 0.6f}, UvMapping::Cylinder);
    Vec2 lo(1e9f), hi(-1e9f);
    for (const MeshVertex& v : drum->vertices)
        if (std::abs(v.normal.y) < 0.01f) {
            lo = glm::min(lo, v.uv);
            hi = glm::max(hi, v.uv);
        }
    EXPECT_NEAR(hi.x - lo.x, math::kPi * 0.6f, 1e-4f);
    EXPECT_NEAR(hi.y - lo.y, 1.2f, 1e-5f);
    UvRange cap = faceUv(*drum, {0, 1, 0});
    EXPECT_NEAR(cap.hi.x - cap.lo.x, 0.6f, 1e-5f);
}

// The occlusion at the vertices of `m` facing `normal` whose y is within [y0, y1] (and within
// a metre of z = 0: the wall, not the ground's sides). There must be such vertices.
std::pair<float, float> occlusionRange(const Mesh& m, Vec3 normal, float y0, float y1) {
    float lo = 2, hi = -1;
    for (const MeshVertex& v : m.vertices)
        if (glm::dot(v.normal, normal) > 0.99f && v.position.y >= y0 && v.position.y <= y1 && std::abs(v.position.z) < 1) {
            lo = std::min(lo, v.occlusion);
            hi = std::max(hi, v.occlusion);
        }
    EXPECT_LE(lo, hi) << "no vertex between " << y0 << " and " << y1;
    return {lo, hi};
}

TEST(MeshOcclusion, AWallStandingOnTheGroundDarkensAtItsFootOnly) {
    auto box = Mesh::primitive("box");
    auto at = [](Vec3 pos, Vec3 size) { return glm::translate(Mat4(1.f), pos) * glm::scale(Mat4(1.f), size); };
    std::vector<Mesh::Part> parts = {
        {box.get(), at({0, -0.1f, 0}, {12, 0.2f, 12})},  // the ground, top at y 0
        {box.get(), at({0, 2, 0}, {4, 4, 0.3f})},        // a wall on it
    };
    Mesh::Occlusion occ;
    occ.strength = 0.8f;
    auto baked = Mesh::merge(parts, occ);
    auto [footLo, footHi] = occlusionRange(*baked, {0, 0, -1}, -0.01f, 0.01f);
    EXPECT_LT(footHi, 0.8f) << "the wall's foot, where it meets the ground";
    auto [topLo, topHi] = occlusionRange(*baked, {0, 0, -1}, 3.99f, 4.01f);
    EXPECT_GT(topLo, 0.99f) << "the wall's top edge sees open sky";
    // The face is cut a radius (1.5 m) above its foot, where the darkening has faded.
    auto [cutLo, cutHi] = occlusionRange(*baked, {0, 0, -1}, 1.45f, 1.55f);
    EXPECT_GT(cutLo, footHi) << "the darkening fades up the wall";
    EXPECT_GT(cutLo, 0.9f);
    // Only the edge that meets the ground is cut: the wall's front has 2 x 3 vertices.
    int front = 0;
    for (const MeshVertex& v : baked->vertices) front += v.normal.z < -0.99f && std::abs(v.position.z) < 1;
    EXPECT_EQ(front, 6);

    // The plain merge keeps every vertex open and the primitive's own vertices.
    auto plain = Mesh::merge(parts);
    EXPECT_EQ(plain->vertices.size(), 2 * box->vertices.size());
    EXPECT_TRUE(std::all_of(plain->vertices.begin(), plain->vertices.end(), [](const MeshVertex& v) { return v.occlusion == 1; }));
    // A box alone has no corner to darken.
    auto alone = Mesh::merge({parts[1]}, occ);
    EXPECT_TRUE(std::all_of(alone->vertices.begin(), alone->vertices.end(), [](const MeshVertex& v) { return v.occlusion == 1; }));
}

// One merged mesh for the whole block: each part reads the layer of its material's texture
// (untextured parts a white one), with the material's tiling and colour in its vertices.
TEST_F(Materials, ABatchDrawsItsBlockAsOneMeshWithALayerPerTexture) {
    std::string err;
    std::vector<uint8_t> px(8 * 2 * 4, 90);
    ASSERT_TRUE(writePng(h.data().path() + "/Textures/Wide.png", px, 8, 2, &err)) << err;
    h.data().write("Materials/A.json", R"({"texture": "Textures/Wide", "mapping": 1, "tileSize": [2, 4], "color": [1, 0.5, 1, 1]})");
    h.data().write("Materials/B.json", R"({"texture": "Textures/Grey", "mapping": 0, "tileOffset": [0.5, 0]})");
    h.data().write("Materials/Mark.json", R"({"texture": "Textures/Grey", "decal": true})");
    auto r = h.loadJson(R"({"objects": [{"name": "Block", "components": [{"type": "StaticMeshBatch"}], "children": [
        {"name": "A1", "position": [0, 0, 0], "components": [{"type": "MeshRenderer", "material": "Materials/A"}]},
        {"name": "B1", "position": [2, 0, 0], "components": [{"type": "MeshRenderer", "material": "Materials/B"}]},
        {"name": "A2", "position": [4, 0, 0], "scale": [2, 1, 1], "components": [{"type": "MeshRenderer", "material": "Materials/A"}]},
        {"name": "Plain", "position": [6, 0, 0], "components": [{"type": "MeshRenderer"}]},
        {"name": "Mark", "position": [0, 0, -0.5], "components": [{"type": "MeshRenderer", "material": "Materials/Mark"}]}]}]})");
    ASSERT_TRUE(r.ok) << r.message();
    h.step(1);
    GameObject* block = h.find("Block");
    EXPECT_EQ(block->component<StaticMeshBatch>()->mergedCount(), 4);
    std::vector<MeshRenderer*> own = block->components<MeshRenderer>();
    ASSERT_EQ(own.size(), 1u) << "one draw for the block";
    ASSERT_TRUE(own[0]->material);
    const auto& layers = own[0]->material->layers;
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[1], Resources::load<Material>("Materials/B")->texture) << "by path after the white layer";
    EXPECT_EQ(layers[2], Resources::load<Material>("Materials/A")->texture);
    EXPECT_EQ(layers[0]->pixels, std::vector<uint8_t>(4, 255)) << "white for the untextured part";
    EXPECT_TRUE(h.find<MeshRenderer>("Block/Mark")->enabled()) << "a decal is drawn on its own";
    EXPECT_FALSE(h.find<MeshRenderer>("Block/A1")->enabled());

    // Each part's vertices, told apart by where they lie.
    auto partOf = [](const MeshVertex& v) {  // 0 A1 (x -0.5..0.5), 1 B1 (1.5..2.5), 2 A2 (3..5), 3 Plain (5.5..6.5)
        const float x = v.position.x;
        return x < 1 ? 0 : x < 2.75f ? 1 : x < 5.25f ? 2 : 3;
    };
    float widest = 0, minB = 1e9f;
    for (const MeshVertex& v : own[0]->customMesh->vertices) {
        const int part = partOf(v);
        EXPECT_EQ(v.layer, part == 1 ? 1.f : part == 3 ? 0.f : 2.f) << "part " << part;
        const uint32_t pink = packColor({1, 0.5f, 1, 1}), white = packColor(Color::white());
        EXPECT_EQ(v.color, part == 0 || part == 2 ? pink : white) << "the material's colour, part " << part;
        if (part == 2 && v.normal.z < -0.99f) widest = std::max(widest, v.uv.x);
        if (part == 1) minB = std::min(minB, v.uv.x);
    }
    // Box mapping at each part's own scale, then the tiling: the wider part's front spans 2 m,
    // a repeat every 2 m. The layers are 8 x 4 texels: the 4 x 4 texture repeats twice across
    // its layer, so its part's coordinates are halved across.
    EXPECT_FLOAT_EQ(widest, 1);
    EXPECT_FLOAT_EQ(minB, 0.25f) << "the mesh's own uv shifted by the offset, halved";
}

TEST(TextureLayers, ATextureWhoseSidesDivideTheLayerRepeatsOtherwiseItIsStretched) {
    // Two texels across, red and green.
    auto pair = Texture::fromPixels(2, 1, {255, 0, 0, 255, 0, 255, 0, 255});
    auto odd = Texture::fromPixels(3, 1, std::vector<uint8_t>(12, 100));
    auto tall = Texture::fromPixels(1, 4, std::vector<uint8_t>(16, 50));
    const LayerSize size = layerSize({pair, odd, tall, nullptr});
    EXPECT_EQ(size.width, 3);
    EXPECT_EQ(size.height, 4);
    EXPECT_EQ(layerRepeats(*odd, size), glm::ivec2(1, 4)) << "a side that divides the layer's repeats";
    EXPECT_EQ(layerRepeats(*pair, size), glm::ivec2(1, 1)) << "2 does not divide 3: stretched";

    const LayerSize even{4, 2};
    EXPECT_EQ(layerRepeats(*pair, even), glm::ivec2(2, 2));
    std::vector<uint8_t> px = layerPixels(pair, even);
    ASSERT_EQ(px.size(), 4u * 2 * 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint8_t* p = &px[size_t(y * 4 + x) * 4];
            EXPECT_EQ(p[0], x % 2 ? 0 : 255) << x << "," << y << ": the picture again, texel for texel";
            EXPECT_EQ(p[1], x % 2 ? 255 : 0) << x << "," << y;
        }
    // Stretched 2 -> 3 across: the ends mostly their own colour (wrapping, as the texture
    // repeats, they take a little of the other end's), the middle half of each.
    px = layerPixels(pair, {3, 1});
    EXPECT_GT(px[0], 200);
    EXPECT_GT(px[9], 200);
    EXPECT_NEAR(px[4], 128, 1);
    EXPECT_NEAR(px[5], 128, 1);
    EXPECT_EQ(layerPixels(nullptr, even), std::vector<uint8_t>(32, 255)) << "no texture: white";
}

TEST(TextureLayers, EachMipmapLevelHalvesTheOneAboveLayerByLayer) {
    // Two layers of 2 x 2: the next level is one texel a layer, the mean of the four, rounded
    // up across each pair and then down the pairs (as GL drivers make them).
    const std::vector<uint8_t> two = {10, 0, 0, 255, 11, 0, 0, 255, 20, 0, 0, 255, 22, 0, 0, 255,   // layer 0
                                      0, 100, 0, 0, 0, 101, 0, 0, 0, 102, 0, 0, 0, 104, 0, 0};  // layer 1
    std::vector<uint8_t> next = halfLevel(two.data(), 2, 2, 2);
    ASSERT_EQ(next.size(), 8u);
    EXPECT_EQ(next[0], (11 + 21 + 1) / 2) << "(10+11+1)/2 = 11 and (20+22+1)/2 = 21";
    EXPECT_EQ(next[3], 255);
    EXPECT_EQ(next[4], 0) << "the second layer keeps to itself";
    EXPECT_EQ(next[5], (101 + 103 + 1) / 2);
    // An odd side: 3 x 1 to 1 x 1 reads the middle, and sides never go below one texel.
    const std::vector<uint8_t> row = {0, 0, 0, 0, 90, 90, 90, 90, 0, 0, 0, 0};
    next = halfLevel(row.data(), 3, 1, 1);
    ASSERT_EQ(next.size(), 4u);
    EXPECT_EQ(next[0], 90);
}

// Two touching boxes under a batch: darkened where they meet, unless the run draws nothing.
TEST(StaticBatch, DarkensCornersOnlyInARunThatDraws) {
    for (bool darken : {true, false}) {
        StaticMeshBatch::setDarkenCorners(darken);
        test::HeadlessWorld h;
        auto r = h.loadJson(R"({"objects": [{"name": "Block", "components": [{"type": "StaticMeshBatch"}], "children": [
            {"name": "Ground", "position": [0, -0.5, 0], "scale": [6, 1, 6], "components": [{"type": "MeshRenderer"}]},
            {"name": "Crate", "position": [0, 0.5, 0], "components": [{"type": "MeshRenderer"}]}]}]})");
        ASSERT_TRUE(r.ok) << r.message();
        h.step(1);
        GameObject* block = h.find("Block");
        ASSERT_EQ(block->components<MeshRenderer>().size(), 1u);
        const auto& verts = block->component<MeshRenderer>()->customMesh->vertices;
        const bool anyDark = std::any_of(verts.begin(), verts.end(), [](const MeshVertex& v) { return v.occlusion < 0.99f; });
        EXPECT_EQ(anyDark, darken);
        EXPECT_EQ(block->component<StaticMeshBatch>()->mergedCount(), 2);
    }
    StaticMeshBatch::setDarkenCorners(true);
}

TEST(Quality, SettingsReadFromText) {
    struct Case {
        const char* text;
        std::optional<QualitySetting> q;
    };
    for (Case c : {Case{"low", QualitySetting::Low}, Case{"Medium", QualitySetting::Medium}, Case{"HIGH", QualitySetting::High},
                   Case{"auto", QualitySetting::Auto}, Case{"", std::nullopt}, Case{"ultra", std::nullopt}, Case{"low ", std::nullopt}})
        EXPECT_EQ(parseQualitySetting(c.text), c.q) << c.text;
}

// Feeds `frames` frames of `ms` each; returns the level after them.
RenderQuality feed(QualityGovernor& g, int frames, double ms) {
    for (int i = 0; i < frames; ++i) g.record(ms);
    return g.level();
}

TEST(Quality, TheGovernorStepsByTheMedianFrameTimeAndSettlesAfterAStepDown) {
    constexpr int warm = QualityGovernor::kWarmupFrames, window = QualityGovernor::kWindowFrames;
    constexpr double budget = QualityGovernor::kBudgetMs;
    QualityGovernor g;
    EXPECT_EQ(g.level(), RenderQuality::Medium);
    EXPECT_EQ(feed(g, warm + window - 1, budget * 3), RenderQuality::Medium) << "no judgement before a whole window";
    EXPECT_EQ(feed(g, 1, budget * 3), RenderQuality::Low);
    EXPECT_EQ(feed(g, warm + 4 * window, budget / 10), RenderQuality::Low) << "after a step down it never climbs";

    QualityGovernor fast;
    EXPECT_EQ(feed(fast, warm + window, budget / 10), RenderQuality::High);
    EXPECT_EQ(feed(fast, warm + window, budget / 10), RenderQuality::High);

    // A few slow frames (loading hitches) do not move the median.
    QualityGovernor steady;
    for (int i = 0; i < warm + window; ++i) steady.record(i % 5 == 0 ? budget * 10 : budget * 0.8);
    EXPECT_EQ(steady.level(), RenderQuality::Medium);
}

// A browser returns from its GL calls at once: the governor judges the time between frames,
// which a renderer drawing 2 frames a second shows and its drawing calls do not.
TEST(Quality, TheFrameIntervalMeasureStepsDownToLowAndNeverClimbs) {
    constexpr int warm = QualityGovernor::kWarmupFrames, window = QualityGovernor::kWindowFrames;
    using M = QualityGovernor::Measure;
    QualityGovernor slow(RenderQuality::Medium, M::FrameInterval);
    EXPECT_EQ(feed(slow, 2 * (warm + window), 500), RenderQuality::Low);

    QualityGovernor smooth(RenderQuality::Medium, M::FrameInterval);
    EXPECT_EQ(feed(smooth, 4 * (warm + window), 1000.0 / 60), RenderQuality::Medium) << "60 Hz keeps the start level";
    EXPECT_EQ(feed(smooth, 4 * (warm + window), 0.5), RenderQuality::Medium)
        << "frames in a burst (stepped by a script) show no headroom";

    QualityGovernor thirty(RenderQuality::High, M::FrameInterval);
    EXPECT_EQ(feed(thirty, warm + window, 1000.0 / 30), RenderQuality::Medium);
}

}  // namespace
