// The shipped scenes read the corner darkening of their static blocks from the bakes beside
// them (data/Scenes/*.darkening), block by block, instead of working it out at every load.
// (That the bakes hold exactly what a load would work out is checked by `bake_darkening
// --check`, a test of its own.)
#include <gtest/gtest.h>

#include <string>

#include "engine/render/darkening_bake.h"
#include "engine/render/static_mesh_batch.h"
#include "tests/scenario/game_scene.h"

namespace {

TEST(ShippedDarkening, EveryBlockOfTheShippedScenesComesFromItsBake) {
    for (const char* scene : {"Town Scene", "MainMenu", "Training"}) {
        scenario::GameScene s;
        engine::StaticMeshBatch::setDarkenCorners(true);
        ASSERT_TRUE(s.h.loadScene(scene)) << scene;
        s.h.step(1);
        const auto batches = s.h.world().findComponents<engine::StaticMeshBatch>();
        ASSERT_FALSE(batches.empty()) << scene;
        for (engine::StaticMeshBatch* b : batches)
            EXPECT_TRUE(b->darkeningFromBake()) << scene << ": " << engine::World::pathOf(b->gameObject());
        EXPECT_FALSE(s.h.log().contains("corner darkening")) << scene;
    }
}

}  // namespace
