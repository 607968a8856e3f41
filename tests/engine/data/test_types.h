#pragma once
// Small component and asset types for the data layer tests, registered by registerTestTypes().
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/data/reflect.h"
#include "engine/data/resources.h"

namespace datatest {

using namespace engine;

// Every callback is appended as "<object>:<callback>" (onCreate also names its target).
std::vector<std::string>& events();

struct TestAsset : Resource {
    std::string text;
};

// References and a number; records its lifecycle.
struct TestProbe : Component {
    Handle<GameObject> target;
    Handle<TestProbe> peer;
    float speed = 1;
    int hits = 0;  // run-time state: counted while the game runs, never in a file

    void onCreate() override;
    void onEnable() override { events().push_back(gameObject().name() + ":enable"); }
    void onDisable() override { events().push_back(gameObject().name() + ":disable"); }
    void onDestroy() override { events().push_back(gameObject().name() + ":destroy"); }
};

enum class Mood { Calm = 0, Cross = 2 };

// One field of every basic value type the codecs know.
struct TestAll : Component {
    bool flag = false;
    int count = 0;
    float ratio = 0;
    std::string label;
    Vec3 offset{0.f};
    Quat turn{1.f, 0.f, 0.f, 0.f};
    Color tint;
    Mood mood = Mood::Calm;
    Handle<GameObject> other;
    Handle<TestProbe> probe;
    std::vector<int> counts;
    std::vector<Handle<GameObject>> others;
    std::shared_ptr<TestAsset> asset;
};

// Fields are found through registered bases.
struct TestBase : Component {
    float baseValue = 0;
};
struct TestDerived : TestBase {
    int extra = 0;
};

// Authored values in a group: "speed" and "target" are fields of TestGrouped, "motion" reads
// and writes both at once.
struct Motion {
    float speed = 1;
    Handle<GameObject> target;
    template <class V>
    static void fields(V&& v) {
        v("speed", &Motion::speed);
        v("target", &Motion::target);
    }
};
struct TestGrouped : Component {
    int before = 0;
    Motion motion;
    int after = 0;
};

// Registers the types above and a loader for TestAsset ("<path>.txt" files). Idempotent.
void registerTestTypes();

}  // namespace datatest
