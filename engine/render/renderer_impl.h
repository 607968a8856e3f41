#pragma once
// Internal to the renderer: the state behind Renderer, shared by its passes (scene_pass.cpp
// draws the cameras' views, shadow_pass.cpp the sun's depth map, fx_pass.cpp lines, tracers and
// particles, ui_pass.cpp the UI, labels and minimap; renderer.cpp runs the frame).
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/font.h"
#include "engine/render/gpu.h"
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

// A mesh renderer as this frame draws it, gathered once for every camera and the shadow pass.
struct DrawItem {
    const gpu::MeshBuffers* buffers;
    unsigned texture;
    Mat4 model;
    Color color;
    Vec4 uvTransform;  // uv * xy + zw
    Vec3 center;       // bounding sphere in the world
    float radius;
    uint32_t layerBit;
    bool unlit, decal, blended;
    float distance;    // from the current camera, for sorting blended items
};

// The sun's shadow for this frame: where the map lies and how the mesh shader reads it.
struct ShadowView {
    bool on = false;
    Mat4 lookup{1.f};  // world to the map's uv and depth
    Vec4 params{0.f};  // texel size in uv, normal offset in metres, fade start, fade end
};

struct Renderer::Impl {
    World& world;
    std::unique_ptr<RenderSurface> surface;
    bool ok = false;
    bool drawn = false;
    bool measure = false;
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

    Impl(World& w, std::unique_ptr<RenderSurface> s) : world(w), surface(std::move(s)) {}
    bool init();
    void release();
    void drawFrame();
    void boundFramesInFlight();  // waits for the previous frame, fences this one
    bool read(std::vector<uint8_t>& rgba, int& width, int& height);
    void drawScene(glm::ivec2 size);
    void gatherItems();
    ShadowView drawShadow(const Camera& cam, float aspect, const Light* sun, glm::ivec2 frameSize);
    void drawEffects(const Camera& cam, const Mat4& viewProj);
    void drawUi(glm::ivec2 size);
    void collectMinimap(glm::ivec2 size);
    void flushUi(glm::ivec2 size);
    void focusRing(const UiFocus& focus);
    void text(const std::string& font, const std::string& s, float px, const Rect& r, int anchor, uint32_t color);
};

}  // namespace engine
