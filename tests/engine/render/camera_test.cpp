// Which camera is the scene's main one: Camera::main() keeps a list instead of walking the world,
// and must still answer as the walk would.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"

using namespace engine;

namespace {

Camera& camera(World& w, const char* name, Transform* parent = nullptr, const char* tag = "MainCamera") {
    GameObject& g = w.createObject(name, parent);
    g.setTag(tag);
    return g.addComponent<Camera>();
}

TEST(MainCamera, TheFirstEnabledTaggedCameraInSceneOrder) {
    World w;
    w.makeCurrent();
    EXPECT_EQ(Camera::main(), nullptr);
    GameObject& early = w.createObject("Early root");
    camera(w, "Untagged", nullptr, "Untagged");
    Camera& off = camera(w, "Disabled");
    off.setEnabled(false);
    Camera& hidden = camera(w, "Inactive");
    hidden.gameObject().setActive(false);
    Camera& later = camera(w, "Later root");
    EXPECT_EQ(Camera::main(), &later);
    // Made last, but below the first root: first in scene order.
    Camera& first = camera(w, "Under the early root", &early.transform());
    EXPECT_EQ(Camera::main(), &first);
    first.setEnabled(false);
    EXPECT_EQ(Camera::main(), &later);
    off.setEnabled(true);
    hidden.gameObject().setActive(true);
    EXPECT_EQ(Camera::main(), &off);
    w.destroyImmediate(off.gameObject());
    EXPECT_EQ(Camera::main(), &hidden);
    first.gameObject().setTag("Untagged");
    first.setEnabled(true);
    EXPECT_EQ(Camera::main(), &hidden);
}

TEST(MainCamera, OnlyTheCurrentWorldsCameras) {
    World a;
    Camera& inA = camera(a, "A");
    {
        World b;
        camera(b, "B");
        a.makeCurrent();
        EXPECT_EQ(Camera::main(), &inA);
        b.makeCurrent();
        EXPECT_NE(Camera::main(), &inA);
    }
    a.makeCurrent();
    EXPECT_EQ(Camera::main(), &inA) << "the other world's cameras went with it";
}

}  // namespace
