// The tests' own surroundings: every test program keeps off the player's real data folder, and
// ctest gives each test the whole environment listed for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/platform/app_paths.h"

namespace fs = std::filesystem;

namespace {

bool inside(const fs::path& path, const fs::path& folder) {
    const fs::path p = fs::weakly_canonical(path), f = fs::weakly_canonical(folder);
    auto [fe, pe] = std::mismatch(f.begin(), f.end(), p.begin(), p.end());
    return fe == f.end();
}

// Preferences, screenshots and the shared picture go to the persistent data folder: in a test
// program that is a folder of its own under the temporary folder, never the player's.
TEST(TestEnvironment, ThePersistentDataFolderIsAPrivateTemporaryOne) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(xdg, nullptr);
    EXPECT_TRUE(fs::is_directory(xdg)) << xdg;
    const std::string data = engine::AppPaths::persistentDataPath();
    EXPECT_TRUE(inside(data, fs::temp_directory_path())) << data;
    EXPECT_TRUE(inside(data, xdg)) << data;
    if (const char* home = std::getenv("HOME"); home && *home) {
        EXPECT_FALSE(inside(data, fs::path(home) / ".local" / "share")) << data;
    }
}

// Under ctest (TD_DATA is the first entry of the tests' environment) every entry applies, not
// just the first: no test plays sound through a real device.
TEST(TestEnvironment, CtestAppliesEveryEntry) {
    if (!std::getenv("TD_DATA")) GTEST_SKIP() << "not run by ctest";
    const char* sdl = std::getenv("SDL_AUDIODRIVER");
    const char* al = std::getenv("ALSOFT_DRIVERS");
    EXPECT_STREQ(sdl ? sdl : "(unset)", "dummy");
    EXPECT_STREQ(al ? al : "(unset)", "null");
}

}  // namespace
