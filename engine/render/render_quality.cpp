/*
 * Maps quality names to settings and back, and moves the automatic level one step at a time by the
 * median of each full window of frame times.
 */
#include "engine/render/render_quality.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace engine {

std::optional<QualitySetting> parseQualitySetting(std::string_view text) {
    std::string t;
    for (char c : text) t += char(std::tolower(static_cast<unsigned char>(c)));
    if (t == "auto") return QualitySetting::Auto;
    if (t == "low") return QualitySetting::Low;
    if (t == "medium") return QualitySetting::Medium;
    if (t == "high") return QualitySetting::High;
    return std::nullopt;
}

const char* qualityName(RenderQuality q) {
    switch (q) {
        case RenderQuality::Low: return "low";
        case RenderQuality::Medium: return "medium";
        case RenderQuality::High: return "high";
    }
    return "low";
}

RenderQuality QualityGovernor::record(double frameMs) {
    if (skip_ > 0) {
        --skip_;
        return level_;
    }
    // Windows do not overlap: the 45th sample triggers a verdict and the next one starts again at
    // index 0.
    window_[count_++] = frameMs;
    if (count_ < kWindowFrames) return level_;
    count_ = 0;
    // Only the middle element needs its sorted place: index 22 of 45, so a few slow frames cannot
    // decide.
    std::nth_element(window_, window_ + kWindowFrames / 2, window_ + kWindowFrames);
    double median = window_[kWindowFrames / 2];
    RenderQuality next = level_;
    const bool interval = measure_ == Measure::FrameInterval;
    const double budget = interval ? kIntervalBudgetMs : kBudgetMs;
    // With DrawCost, a median of 13 ms at High gives Medium; one of 3 ms at Medium gives High, as
    // the limit upwards is 12 / 3 = 4.
    if (median > budget && level_ != RenderQuality::Low) {
        next = RenderQuality(int(level_) - 1);
        steppedDown_ = true;
    } else if (!interval && median < budget / 3 && level_ != RenderQuality::High && !steppedDown_) {
        next = RenderQuality(int(level_) + 1);
    }
    if (next != level_) {
        level_ = next;
        skip_ = kWarmupFrames;
    }
    return level_;
}

}  // namespace engine
