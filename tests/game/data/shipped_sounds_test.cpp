// Every sound the shipped data names exists and loads, every shipped clip is named by some
// data file (no stray files), and each is fit to hear: no clipped peaks, no click where it
// starts or stops, and the music loops join without a step at the seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/data/resources.h"
#include "tests/scenario/game_scene.h"

namespace {

namespace fs = std::filesystem;
const fs::path kData = TD_SOURCE_DIR "/data";

void collect(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if (s.rfind("Sounds/", 0) == 0) out.insert(s);
    } else if (j.is_structured()) {
        for (const auto& v : j) collect(v, out);
    }
}

// Every "Sounds/..." path in the scenes, templates and catalogues.
std::set<std::string> referencedSounds() {
    std::set<std::string> out;
    for (const char* folder : {"Scenes", "Templates", "Data"})
        for (const auto& e : fs::recursive_directory_iterator(kData / folder)) {
            if (e.path().extension() != ".json") continue;
            std::ifstream in(e.path());
            collect(nlohmann::json::parse(in), out);
        }
    return out;
}

std::set<std::string> shippedClips() {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(kData / "Sounds"))
        if (e.path().extension() == ".wav")
            out.insert(fs::relative(e.path(), kData).replace_extension().generic_string());
    return out;
}

float level(int16_t s) { return std::abs(s) / 32767.f; }

TEST(ShippedSounds, EveryNamedClipLoadsAndEveryClipIsNamed) {
    scenario::GameScene scene;  // the shipped data folder and the game's loaders
    const std::set<std::string> named = referencedSounds();
    const std::set<std::string> shipped = shippedClips();
    ASSERT_FALSE(named.empty());
    for (const std::string& path : named) {
        SCOPED_TRACE(path);
        std::string error;
        auto clip = engine::Resources::load<engine::AudioClip>(path, &error);
        ASSERT_TRUE(clip) << error;
        EXPECT_GT(clip->frames(), 0);
    }
    for (const std::string& path : shipped) EXPECT_TRUE(named.count(path)) << path << " is named by no data file";
}

TEST(ShippedSounds, ClipsAreCleanAndLoopsJoinSeamlessly) {
    scenario::GameScene scene;
    for (const std::string& path : shippedClips()) {
        SCOPED_TRACE(path);
        std::string error;
        auto clip = engine::Resources::load<engine::AudioClip>(path, &error);
        ASSERT_TRUE(clip) << error;
        const auto& s = clip->samples();
        ASSERT_FALSE(s.empty());
        int16_t peak = 0;
        for (int16_t v : s) peak = std::max<int16_t>(peak, int16_t(std::min(32767, std::abs(int(v)))));
        EXPECT_LT(level(peak), 0.98f) << "clipped";
        EXPECT_GT(level(peak), 0.2f) << "too quiet to be of use";
        if (path.rfind("Sounds/Music/", 0) == 0) {
            // The seam: the step from the last sample back to the first is an ordinary one.
            EXPECT_LT(std::abs(s.back() - s.front()) / 32767.f, 0.02f);
        } else {
            EXPECT_LT(level(s.front()), 0.01f) << "starts with a click";
            EXPECT_LT(level(s.back()), 0.01f) << "stops with a click";
        }
    }
}

}  // namespace
