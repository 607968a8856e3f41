#pragma once
// How much the renderer draws, traded against its frame time.
//   Low     textures, sky and fog, corner darkening, no shadows: the cost of the plain renderer
//   Medium  adds the sun's shadows (a 1024-texel map over the nearest 30 m, filtered edges)
//   High    a 2048-texel shadow map over 60 m with softer edges, sharper textures at grazing angles
//           (anisotropic filtering: on a GPU only; a software rasterizer goes without)
// The command line (`--quality low|medium|high|auto`) sets it; a settings screen sets it the
// same way through Renderer::setQuality. Auto starts at Medium and lets QualityGovernor move it
// by the measured frame time.
#include <optional>
#include <string_view>

namespace engine {

enum class RenderQuality { Low = 0, Medium = 1, High = 2 };

// A fixed level, or Auto (chosen from the measured frame time).
enum class QualitySetting { Auto = -1, Low = 0, Medium = 1, High = 2 };

// "low", "medium", "high" or "auto" (any case); nothing for anything else.
std::optional<QualitySetting> parseQualitySetting(std::string_view text);
const char* qualityName(RenderQuality q);

// Picks the level from the renderer's frame times. It waits out a warm-up (uploads, the first
// shadow map), then judges each window of frames by its median: over the budget it steps
// down, under a third of it (and never having stepped down) it steps up. After a step down
// it never steps up again, so it cannot swing between two levels.
//
// What it judges: DrawCost is the time the renderer spends drawing a frame and waiting for the
// driver (a native GL driver works in step with its caller). FrameInterval is the time from one
// frame to the next, for a host that paces the frames itself and whose GL calls only queue work
// (a browser: WebGL returns at once, so the drawing time says nothing). A frame interval never
// falls below the display's refresh, so it shows no headroom: that measure only steps down.
class QualityGovernor {
public:
    enum class Measure { DrawCost, FrameInterval };
    static constexpr double kBudgetMs = 12;          // DrawCost: the renderer's share of a 60 Hz frame
    static constexpr double kIntervalBudgetMs = 25;  // FrameInterval: fewer than 40 frames a second
    static constexpr int kWarmupFrames = 20;
    static constexpr int kWindowFrames = 45;

    explicit QualityGovernor(RenderQuality start = RenderQuality::Medium, Measure m = Measure::DrawCost)
        : level_(start), measure_(m) {}
    Measure measure() const { return measure_; }
    // One frame's cost in milliseconds; returns the level for the next frame.
    RenderQuality record(double frameMs);
    RenderQuality level() const { return level_; }

private:
    RenderQuality level_;
    Measure measure_;
    bool steppedDown_ = false;
    int skip_ = kWarmupFrames;
    double window_[kWindowFrames] = {};
    int count_ = 0;
};

}  // namespace engine
