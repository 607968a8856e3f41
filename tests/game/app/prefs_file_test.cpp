// A preference file an earlier build of the game wrote (tests/game/app/prefs_from_an_earlier_build.json:
// two missions played, then every setting changed) loads with every value, and saving it again
// keeps every key, its kind and its value.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/platform/prefs_store.h"
#include "game/app/prefs.h"
#include "game/game_types.h"

namespace {

nlohmann::json readJson(const std::string& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str());
}

}  // namespace

TEST(PrefsFile, AFileFromAnEarlierBuildLoadsWithNothingLost) {
    namespace fs = std::filesystem;
    const std::string fixture = TD_SOURCE_DIR "/tests/game/app/prefs_from_an_earlier_build.json";
    const fs::path dir = fs::temp_directory_path() / ("prefs_file_test_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string file = (dir / "prefs.json").string();
    fs::copy_file(fixture, file);

    game::registerGameTypes();
    engine::PrefsStore& store = engine::PrefsStore::instance();
    ASSERT_TRUE(store.open(file));
    {
        engine::World w;
        game::Prefs& p = w.createObject("Prefs").addComponent<game::Prefs>();
        p.defaultWeapon = "SMG";
        EXPECT_EQ(p.CurrentLevel(), 3);
        EXPECT_EQ(p.CurrentCash(), 250);
        EXPECT_EQ(p.SelectedWeapon(), "Shotgun");
        EXPECT_TRUE(p.HasWeapon("Shotgun"));
        EXPECT_TRUE(p.HasWeapon("Assault Rifle"));
        EXPECT_FALSE(p.HasWeapon("SMG"));  // the default weapon, given away
        EXPECT_FALSE(p.IsSoundOn());
        EXPECT_TRUE(p.IsMusicOn());
        EXPECT_TRUE(p.IsStartPopupShown());
        EXPECT_FLOAT_EQ(p.AimSensitivity(), 0.21f);
        EXPECT_TRUE(p.HasZoomAimSensitivity());
        EXPECT_FLOAT_EQ(p.ZoomAimSensitivity(0.5f), 0.085f);
        EXPECT_FLOAT_EQ(p.HudScale(), 1.2f);
        EXPECT_EQ(p.LaunchCounter(), 3);  // this run counted on top of the two before
        EXPECT_EQ(store.getInt(game::Prefs::k_gdpr), 1);
        EXPECT_EQ(store.getInt(game::Prefs::k_isStoreListingVisited), 1);
    }
    ASSERT_TRUE(store.save());
    store.openInMemory();

    const nlohmann::json before = readJson(fixture)["values"];
    nlohmann::json after = readJson(file)["values"];
    ASSERT_TRUE(after.contains("LaunchCounter"));
    EXPECT_EQ(after["LaunchCounter"]["value"], 3);
    after["LaunchCounter"] = before["LaunchCounter"];
    EXPECT_EQ(after, before);
    fs::remove_all(dir);
}
