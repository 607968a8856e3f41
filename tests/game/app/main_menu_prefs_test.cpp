/*
 * Loads the MainMenu scene three times in one world, over an emptied in-memory store, and checks
 * that the first Prefs instance stays and the launch counter rises by one in total.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/world.h"
#include "engine/data/loader.h"
#include "engine/data/resources.h"
#include "engine/platform/prefs_store.h"
#include "engine/runtime/engine_types.h"
#include "game/app/prefs.h"
#include "game/game_types.h"

using game::Prefs;

// The first scene carries the Prefs object: a launch counts once, however often the menu returns.
TEST(MainMenuPrefs, OneLaunchCountedAcrossMenuReloads) {
    engine::registerEngineTypes();
    game::registerGameTypes();
    engine::Resources::setDataRoot(std::string(TD_SOURCE_DIR) + "/data");
    auto& store = engine::PrefsStore::instance();
    store.openInMemory();
    store.deleteAll();
    // Starting from 2 tells a continued count, 3, from one that began afresh, 1.
    store.setInt("LaunchCounter", 2);

    engine::World w;
    engine::installSceneLoader(w);
    ASSERT_TRUE(w.loadSceneNow("MainMenu")) << engine::lastSceneLoadResult().message();
    Prefs* prefs = Prefs::Instance();
    ASSERT_NE(prefs, nullptr);
    EXPECT_EQ(prefs->defaultWeapon, "SMG");
    EXPECT_GT(prefs->defaultSensi, 0.f);
    EXPECT_EQ(prefs->LaunchCounter(), 3);

    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(w.loadSceneNow("MainMenu")) << engine::lastSceneLoadResult().message();
        w.step(1.f / 60);
    }
    EXPECT_EQ(Prefs::Instance(), prefs);
    // The pointer check alone would miss a second Prefs left behind by a reload, so the components
    // are counted too.
    EXPECT_EQ(w.findComponents<Prefs>(true).size(), 1u);
    EXPECT_EQ(store.getInt("LaunchCounter"), 3);
}
