#pragma once
// The renderer: an engine System that draws the world in the `render` hook — the sun's shadow
// map, then every enabled camera (sky with the sun or a colour clear, lit and textured meshes
// with fog, decals, see-through meshes, lines and tracers, soft particles), then the UI
// canvases in order, the minimap overlay and the debug labels — into its own framebuffer,
// which a RenderSurface then shows (a window) or keeps (offscreen). The last frame stays
// readable for screenshots until the next one is drawn. A frame that would draw the same
// picture as the last one is skipped (see setRedrawAlways). How much it draws is its quality
// (render_quality.h): a fixed level or chosen from its measured frame time.
//
// The drivers make it: attachOffscreenRenderer (offscreen.h) or the windowed driver. One
// renderer per world; it owns its GL resources and the surface.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/render/render_quality.h"

namespace engine {

enum class GlApi { Desktop33, Gles30 };

// Where frames go: owns the GL context.
class RenderSurface {
public:
    virtual ~RenderSurface() = default;
    virtual bool makeCurrent() = 0;
    // Framebuffer size in pixels (drawable size for a high-DPI window).
    virtual glm::ivec2 pixelSize() const = 0;
    virtual GlApi api() const = 0;
    // Shows the frame in framebuffer `fbo` (a window blits it and swaps); offscreen does nothing.
    virtual void present(unsigned fbo, glm::ivec2 size) {}
    // True where the host calls for each frame and GL calls only queue work (a browser's
    // canvas): auto quality then judges the time from frame to frame (render_quality.h).
    virtual bool hostPaced() const { return false; }
};

class Renderer : public System {
public:
    Renderer(World& w, std::unique_ptr<RenderSurface> surface);
    ~Renderer() override;

    // False when the GL resources could not be made (logged); such a renderer draws nothing.
    bool ok() const;
    // Frees the GL resources and the surface (closing a window) now; the renderer then draws
    // nothing. Drivers call it before they shut their platform layer down.
    void shutdown();
    GlApi api() const;
    void render(World& w) override;

    // The last drawn frame as RGBA8, rows top to bottom. False before the first frame.
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height);

    struct Stats {
        double submitMs = 0;   // CPU time in the renderer's own code, issuing GL calls
        double finishMs = 0;   // waiting in glFinish for the driver to finish (when measured)
        int drawCalls = 0;     // of the last frame drawn
        int triangles = 0;
        int frames = 0;        // frames drawn
        int skipped = 0;       // frames that would have drawn the same picture again
    };
    const Stats& stats() const;
    // With it on, every frame ends in glFinish and its wait is measured apart (benchmarks).
    void setMeasureDriver(bool on);
    // A frame that would draw exactly what the last one drew (the same meshes where they were,
    // the same lights, UI, particles, textures, size and quality) is not drawn and not shown
    // again: the surface keeps showing the last one, and it stays readable. With this on, every
    // frame is drawn (benchmarks that time a still picture).
    void setRedrawAlways(bool on);
    // The surface lost the picture it showed (a window uncovered): the next frame shows the
    // kept one again even when it draws nothing new.
    void presentAgain();

    // A host-paced surface: the host left out frames on purpose (an idle menu, a hidden page),
    // so the time to the next frame says nothing of the device.
    void skipFrameInterval();
    // The GL implementation's name and version (GL_RENDERER, GL_VERSION); empty when not ok.
    const std::string& deviceName() const;
    const std::string& apiVersion() const;

    // Medium until set. Auto starts at Medium and follows QualityGovernor.
    void setQuality(QualitySetting q);
    QualitySetting qualitySetting() const;
    RenderQuality quality() const;  // the level frames are drawn at now

    struct Impl;
    // The renderer's state (renderer_impl.h), for its own benchmarks: the plan of the last
    // frame and the GL objects it names.
    Impl& internals() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
