#pragma once
// Internal to the renderer: the state behind Renderer, shared by its passes (scene_pass.cpp
// draws the cameras' views, shadow_pass.cpp the sun's depth map, fx_pass.cpp lines, tracers and
// particles, ui_pass.cpp the UI, labels and minimap; renderer.cpp runs the frame).
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/font.h"
#include "engine/render/gpu.h"
#include "engine/render/mesh.h"
#include "engine/render/render_quality.h"
#include "engine/render/renderer.h"
#include "engine/ui/rect_transform.h"

namespace engine {

// Lines, tracers and particles: world-space quads built on the CPU each frame.
struct FxVertex {
    Vec3 pos;
    Vec2 uv;
    uint32_t color;
};

// 2D quads in screen pixels collected in draw order, drawn in runs of one texture.
struct UiVertex {
    Vec2 pos;
    Vec2 uv;
    uint32_t color;
};
struct UiBatch {
    std::vector<UiVertex> vertices;  // triangles
    struct Run {
        std::shared_ptr<Texture> texture;  // null: white
        size_t first, count;
        unsigned id = 0;  // its GL texture, once uploaded
    };
    std::vector<Run> runs;
    void clear() {
        vertices.clear();
        runs.clear();
    }
    void begin(const std::shared_ptr<Texture>& t);
    // A rectangle with texture coordinates (GL t grows downwards in the picture).
    void quad(const Rect& r, Vec2 uv0, Vec2 uv1, uint32_t color);
    void triangle(Vec2 a, Vec2 b, Vec2 c, Vec2 ua, Vec2 ub, Vec2 uc, uint32_t color);
};

class Camera;
class UiFocus;
class Light;
class Mesh;
class MeshRenderer;

// The mesh program of one quality level and its uniform locations.
struct MeshProgram {
    unsigned id = 0;
    int model, viewProj, normalMat, color, tex, uvTransform, unlit, ambientSky, ambientGround, sunDir, sunColor,
        pointCount, pointPosRange, pointColor, cameraPos, fogMode, fogColor, fogParams, shadow, shadowMatrix,
        shadowParams;
    bool build(GlApi api, const char* name, const char* defines);
};

// What each quality level draws.
struct QualityParams {
    int shadowTaps;        // 0: no shadows
    int shadowSize;        // texels on a side
    float shadowDistance;  // metres from the camera
    float anisotropy;
    bool trilinear;        // blends mipmap levels (else the nearest level: cheaper)
};
const QualityParams& qualityParams(RenderQuality q);

// A mesh renderer as this frame draws it, gathered once for every camera and the shadow pass
// (or a group of small ones drawn as one, see small_batch.cpp).
struct DrawItem {
    const gpu::MeshBuffers* buffers;
    const gpu::MeshBuffers* casts;  // what it casts into the shadow map (often `buffers`)
    unsigned texture;
    Mat4 model;
    Color color;
    Vec4 uvTransform;  // uv * xy + zw
    Vec3 center;       // bounding sphere in the world
    float radius;
    uint32_t layerBit;
    bool unlit, decal, blended;
    float distance;    // from the current camera, for sorting blended items
    const Mesh* source = nullptr;      // the mesh drawn (its vertices, for small batches; its pieces)
    const Mesh* castSource = nullptr;  // the mesh of `casts`
    uint32_t firstIndex = 0, indexCount = 0;  // the indices drawn: all, or a run of pieces in view
};

// The runs of `pieces` (Mesh::pieces of the mesh `it` draws) that `visible` (a sphere in the
// world) keeps, each as a copy of `it` drawing that run (with the run's bounds); runs with a few
// pieces out of view between them are drawn as one. A mesh of one piece, or a small one, as it is.
void visiblePieces(const DrawItem& it, const std::vector<Mesh::Piece>& pieces, const std::function<bool(const Vec3&, float)>& visible,
                   std::vector<DrawItem>& out);

// Small opaque meshes near each other that read the same texture, drawn as one: their vertices
// are put into the world on the processor, into one mesh per group (made again only when a
// member moved or changed), so the props, a townsman's limbs or the lamp heads of a street
// corner cost one draw between them instead of one each. A group holds the items of one square
// of the ground (kCell metres on a side), so groups out of view are still left out.
struct SmallBatch {
    static constexpr size_t kMaxVertices = 512;       // a mesh up to this size joins a group
    static constexpr size_t kGroupVertices = 1 << 16;  // a group's mesh at most
    static constexpr float kCell = 8;
    struct Group {
        unsigned texture = 0;
        bool unlit = false;
        uint32_t layerBit = 0;
        glm::ivec2 cell{0};
        int part = 0;  // a group past kGroupVertices goes on in the next part
        uint64_t inputs = 0;  // what its mesh was made from
        std::shared_ptr<Mesh> mesh;
        bool used = false;
    };
    std::vector<Group> groups;
    // Replaces the small opaque items among `items` by one item per group.
    void apply(std::vector<DrawItem>& items, gpu::Cache& cache);

private:
    // Scratch of apply, kept between frames so a frame allocates nothing for it.
    struct Member {
        size_t group;
        const DrawItem* item;
    };
    std::vector<Member> members;
    std::vector<size_t> vertexCount;
    std::vector<uint64_t> inputs;
    std::vector<DrawItem> kept;
};

// The sun's shadow for this frame: where the map lies and how the mesh shader reads it.
struct ShadowView {
    bool on = false;
    Mat4 lookup{1.f};  // world to the map's uv and depth
    Vec4 params{0.f};  // texel size in uv, normal offset in metres, fade start, fade end
    Mat4 viewProj{1.f};  // the sun's view while the map is drawn
    int size = 0;        // texels on a side
    std::vector<DrawItem> casters;
};

// One camera's part of a frame: its clear, the uniforms of its meshes and sky, what it draws in
// order, and its lines, tracers and particles.
struct CameraView {
    ClearMode clearMode = ClearMode::Sky;
    Color clearColor;
    Mat4 viewProj{1.f};
    Vec3 eye{0.f};
    float nearClip = 0.3f, farClip = 1000;
    // The mesh shader's lights, ambient and fog (linear).
    Vec3 ambientSky{0.f}, ambientGround{0.f}, sunDir{0.f}, sunColor{0.f};
    int pointCount = 0;
    Vec4 pointPosRange[8];
    Vec3 pointColor[8];
    int fogMode = -1;
    Vec3 fogColor{0.f}, fogParams{0.f};
    // The sky's gradient and sun.
    Vec3 sky{0.f}, horizon{0.f}, toSun{0.f}, skySun{0.f};
    // Near to far (the wide ground last), decals far to near (grown to their least size), then
    // the see-through meshes far to near.
    std::vector<DrawItem> opaque, decals, blended;
    // Lines and alpha particles, then tracers and additive particles (FxVertex triangles).
    std::vector<FxVertex> fx;
    size_t lineVerts = 0, alphaVerts = 0, tracerVerts = 0;
};

// Everything a frame draws, worked out before the first GL draw call: the frame is skipped
// when it would draw the same as the last one (see Renderer::Impl::drawFrame).
struct FramePlan {
    glm::ivec2 size{1};
    RenderQuality level = RenderQuality::Low;
    ShadowView shadow;
    std::vector<CameraView> views;
    // A digest of all of it, and of the GL objects it names (their uploads).
    uint64_t signature(uint64_t cacheGeneration, const UiBatch& ui) const;
};

// Binds the mesh program of a view and sets its lights, fog and camera; with `shadow`, the sun's
// map (`shadowTexture`, on unit 1) and how it is read. Leaves texture unit 0 active.
void useViewProgram(const MeshProgram& prog, const CameraView& v, const ShadowView* shadow, unsigned shadowTexture);

struct Renderer::Impl {
    World& world;
    std::unique_ptr<RenderSurface> surface;
    bool ok = false;
    bool drawn = false;
    bool measure = false;
    bool redrawAlways = false;
    bool presentAgain = false;  // the surface lost its picture: show the kept frame again
    uint64_t drawnSignature = 0;
    Stats stats;
    // The fence after the last frame's commands: the next frame waits on it, so the driver
    // never holds more than one frame of work (without it an offscreen context queues frames
    // without bound).
    void* frameFence = nullptr;

    QualitySetting setting = QualitySetting::Medium;
    RenderQuality level = RenderQuality::Medium;
    QualityGovernor governor;
    std::optional<std::chrono::steady_clock::time_point> lastFrameStart;  // of the frame drawn before
    std::string deviceName, apiVersion;

    gpu::Cache cache;
    gpu::Framebuffer frame;
    gpu::ShadowMap shadowMap;
    gpu::Stream fxStream, uiStream;
    unsigned emptyVao = 0;
    MeshProgram meshProgs[3];  // by RenderQuality
    unsigned depthProg = 0, skyProg = 0, fxProg = 0, uiProg = 0;
    int depthModel = -1, depthViewProj = -1;
    struct {
        int invViewProj, sky, horizon, toSun, sunColor;
    } su{};
    struct {
        int viewProj, round, depth, nearFar, softness;
    } fu{};
    int uiScreen = -1, uiTex = -1;

    FontLibrary fonts;
    UiBatch ui;
    std::vector<DrawItem> items;  // this frame's mesh renderers
    SmallBatch small;
    FramePlan plan;

    Impl(World& w, std::unique_ptr<RenderSurface> s) : world(w), surface(std::move(s)) {}
    bool init();
    void release();
    void drawFrame();
    void boundFramesInFlight();  // waits for the previous frame, fences this one
    bool read(std::vector<uint8_t>& rgba, int& width, int& height);

    // Working the frame out (no drawing): scene_pass.cpp, shadow_pass.cpp, fx_pass.cpp, ui_pass.cpp.
    void planFrame(glm::ivec2 size);
    void gatherItems();
    void planShadow(const Camera& cam, float aspect, const Light* sun);
    void planEffects(const Camera& cam, CameraView& view);
    void collectUi(glm::ivec2 size);
    void collectMinimap(glm::ivec2 size);
    void focusRing(const UiFocus& focus);
    void text(const std::string& font, const std::string& s, float px, const Rect& r, int anchor, uint32_t color);
    // Drawing it.
    void drawPlan();
    void drawShadowMap();
    void drawView(const CameraView& view);
    void drawEffects(const CameraView& view);
    void flushUi(glm::ivec2 size);
};

}  // namespace engine
