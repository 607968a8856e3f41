#pragma once
// Internal to the renderer: the state behind Renderer, shared by its passes (renderer.cpp
// draws the scene, ui_pass.cpp the UI, labels and minimap).
#include <chrono>
#include <memory>
#include <vector>

#include "engine/render/font.h"
#include "engine/render/gpu.h"
#include "engine/render/renderer.h"
#include "engine/ui/rect_transform.h"

namespace engine {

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

    gpu::Cache cache;
    gpu::Framebuffer frame;
    gpu::Stream fxStream, uiStream;
    unsigned emptyVao = 0;
    unsigned meshProg = 0, skyProg = 0, fxProg = 0, uiProg = 0;
    struct {
        int model, viewProj, normalMat, color, tex, unlit, ambient, sunDir, sunColor, pointCount, pointPosRange,
            pointColor, cameraPos, fogMode, fogColor, fogParams;
    } mu{};
    struct {
        int invViewProj, sky, horizon;
    } su{};
    int fxViewProj = -1, fxRound = -1, uiScreen = -1, uiTex = -1;

    FontLibrary fonts;
    UiBatch ui;

    Impl(World& w, std::unique_ptr<RenderSurface> s) : world(w), surface(std::move(s)) {}
    bool init();
    void release();
    void drawFrame();
    void boundFramesInFlight();  // waits for the previous frame, fences this one
    bool read(std::vector<uint8_t>& rgba, int& width, int& height);
    void drawScene(glm::ivec2 size);
    void drawUi(glm::ivec2 size);
    void collectMinimap(glm::ivec2 size);
    void flushUi(glm::ivec2 size);
    void text(const std::string& font, const std::string& s, float px, const Rect& r, int anchor, uint32_t color);
};

}  // namespace engine
