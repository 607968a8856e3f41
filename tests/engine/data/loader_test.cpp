// Instantiating templates and scenes: references resolve inside each copy, nested templates,
// copies of live objects, inactive objects, the creation order and scene settings.
#include <gtest/gtest.h>

#include "tests/engine/data/test_types.h"
#include "tests/support/headless.h"

using namespace engine;
using namespace datatest;

namespace {

class Loading : public ::testing::Test {
protected:
    // The fixture and its world are new for each test, but the event log is one static list for
    // the whole process. It is emptied here so that a test compares only its own callbacks.
    void SetUp() override {
        registerTestTypes();
        events().clear();
    }
    // Parses a template from text and reports a parse failure with the loader's message. It uses
    // EXPECT because GoogleTest's fatal ASSERT works only in functions returning void. The pointer
    // can therefore come back null, and callers assert it before they dereference it.
    std::shared_ptr<Template> tmpl(const char* text) {
        LoadResult r;
        auto t = h.templateFromJson(text, "T.json", &r);
        EXPECT_TRUE(t) << r.message();
        return t;
    }
    test::HeadlessWorld h;
};

// Reference paths count from the template's root, not from the object that holds the component.
// The probe on Light shows this: its "." means Bomb, and it has to write "Body/Light" to name
// itself.
const char* kBomb = R"({
    "name": "Bomb", "tag": "Target", "layer": 5, "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
    "components": [{"type": "TestProbe", "target": "Body/Light", "peer": ".", "speed": 4}],
    "children": [{"name": "Body", "children": [
        {"name": "Light", "components": [{"type": "TestProbe", "target": ".", "peer": "Body/Light"}]}]}]
})";

TEST_F(Loading, ReferencesInsideATemplateResolveToEachCopy) {
    auto t = tmpl(kBomb);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->rootName(), "Bomb");
    // Without a pose the copy keeps the template's position, so a lands at x = 1. The second call
    // replaces position and rotation, so b lands at x = 9, while the scale of 2 still comes from
    // the template in both.
    GameObject& a = h.instantiate(*t);
    GameObject& b = h.instantiate(*t, Vec3(9, 0, 0), Quat(1, 0, 0, 0));
    for (GameObject* go : {&a, &b}) {
        SCOPED_TRACE(go == &a ? "first" : "second");
        EXPECT_EQ(go->name(), "Bomb");
        EXPECT_EQ(go->tag(), "Target");
        EXPECT_EQ(go->layer(), 5);
        GameObject* light = &go->transform().find("Body/Light")->gameObject();
        auto* rootProbe = go->component<TestProbe>();
        auto* lightProbe = light->component<TestProbe>();
        ASSERT_TRUE(rootProbe && lightProbe);
        // Comparing pointers matters here: both copies hold objects of the same names, so a
        // reference that leaked into the other copy would pass a check by name.
        EXPECT_EQ(rootProbe->target.get(), light);
        EXPECT_EQ(rootProbe->peer.get(), rootProbe);
        EXPECT_FLOAT_EQ(rootProbe->speed, 4);
        EXPECT_EQ(lightProbe->target.get(), go);
        EXPECT_EQ(lightProbe->peer.get(), lightProbe);
        EXPECT_FLOAT_EQ(go->transform().localScale().x, 2);
    }
    EXPECT_FLOAT_EQ(a.transform().position().x, 1);
    EXPECT_FLOAT_EQ(b.transform().position().x, 9);
    // The file gives 90 degrees about y. The value has a tolerance because it is read back as
    // Euler angles from a stored rotation.
    EXPECT_NEAR(a.transform().localEulerAngles().y, 90, 1e-3);
}

TEST_F(Loading, EveryCreateRunsWithReferencesSetBeforeAnyEnable) {
    auto t = tmpl(kBomb);
    ASSERT_TRUE(t);
    h.instantiate(*t);
    // The create entry includes the target's name, read inside onCreate. "Bomb:create:Light" thus
    // proves that a parent can already reach its descendant, and "Light:create:Bomb" the reverse.
    // Both creates come before the first enable, so onEnable may rely on other objects of the copy
    // having been created.
    EXPECT_EQ(events(), (std::vector<std::string>{"Bomb:create:Light", "Light:create:Bomb", "Bomb:enable", "Light:enable"}));
}

TEST_F(Loading, InactiveObjectsAreCreatedButNotEnabled) {
    LoadResult r = h.loadJson(R"({"objects": [
        {"name": "On", "components": [{"type": "TestProbe"}]},
        {"name": "Off", "active": false, "components": [{"type": "TestProbe"}],
         "children": [{"name": "Kid", "components": [{"type": "TestProbe"}, {"type": "TestProbe", "enabled": false}]}]}]})");
    ASSERT_TRUE(r.ok) << r.message();
    // Kid has two create entries because its disabled probe is created as well. Only On gets an
    // enable: Off is inactive itself, Kid sits below it. The "-" stands for a probe without a
    // target.
    EXPECT_EQ(events(), (std::vector<std::string>{"On:create:-", "Off:create:-", "Kid:create:-", "Kid:create:-", "On:enable"}));
    GameObject* off = h.find("Off");
    GameObject* kid = h.find("Off/Kid");
    ASSERT_TRUE(off && kid);
    EXPECT_FALSE(off->activeSelf());
    // Kid's own flag stays true; only its state in the hierarchy is false. That difference lets it
    // wake up when its parent does.
    EXPECT_TRUE(kid->activeSelf());
    EXPECT_FALSE(kid->activeInHierarchy());
    EXPECT_FALSE(kid->components<TestProbe>()[1]->enabled());
    events().clear();
    off->setActive(true);
    // Activating the parent enables Kid's first probe but not the second, whose own enabled flag
    // is still false. Kid is therefore listed once, not twice.
    EXPECT_EQ(events(), (std::vector<std::string>{"Off:enable", "Kid:enable"}));
}

TEST_F(Loading, NestedTemplateInstancesTakeTheirOwnNamePoseAndActiveFlag) {
    h.data().write("Templates/Lamp.json", R"({"name": "Lamp", "position": [5, 5, 5],
        "components": [{"type": "TestProbe", "target": "Bulb"}], "children": [{"name": "Bulb"}]})");
    // Street holds Lamp twice: once with name, position and active flag overridden, once with
    // nothing but the template path, so that one must keep Lamp's own values. Street's probe also
    // points to an object that exists only inside the nested instance and is reached by the
    // overriding name, Porch.
    h.data().write("Templates/Street.json", R"({"name": "Street",
        "components": [{"type": "TestProbe", "target": "Porch/Bulb"}],
        "children": [{"template": "Templates/Lamp", "name": "Porch", "position": [1, 2, 3], "active": false},
                     {"template": "Templates/Lamp"}]})");
    // Two streets are built so that a reference shared between instances, instead of resolved for
    // each, would show.
    GameObject& s1 = h.instantiate("Templates/Street");
    GameObject& s2 = h.instantiate("Templates/Street");
    for (GameObject* s : {&s1, &s2}) {
        Transform* porch = s->transform().find("Porch");
        Transform* lamp = s->transform().find("Lamp");
        ASSERT_TRUE(porch && lamp);
        EXPECT_FALSE(porch->gameObject().activeSelf());
        EXPECT_EQ(porch->localPosition(), Vec3(1, 2, 3));
        EXPECT_EQ(lamp->localPosition(), Vec3(5, 5, 5));
        EXPECT_TRUE(lamp->gameObject().activeSelf());
        // The template's own reference resolves inside its instance, the outer one through it.
        EXPECT_EQ(porch->gameObject().component<TestProbe>()->target.get(), &porch->find("Bulb")->gameObject());
        EXPECT_EQ(lamp->gameObject().component<TestProbe>()->target.get(), &lamp->find("Bulb")->gameObject());
        EXPECT_EQ(s->component<TestProbe>()->target.get(), &porch->find("Bulb")->gameObject());
    }
    // One shared template per path.
    EXPECT_EQ(Resources::load<Template>("Templates/Lamp"), Resources::load<Template>("Templates/Lamp"));
    // A scene may hold instances too.
    LoadResult r = h.loadJson(R"({"objects": [{"template": "Templates/Lamp", "name": "Corner"}]})");
    ASSERT_TRUE(r.ok) << r.message();
    ASSERT_TRUE(h.find("Corner/Bulb"));
    EXPECT_EQ(h.find<TestProbe>("Corner")->target.get(), h.find("Corner/Bulb"));
}

TEST_F(Loading, CopyRemapsInnerReferencesAndKeepsOuterOnes) {
    // The two children called Twin are deliberate. A copy that found its references again by name
    // or path could not tell them apart.
    auto t = tmpl(R"({"name": "Crate", "components": [{"type": "TestAll", "other": "Lid", "probe": "Lid", "others": [".", "Lid"], "count": 7}],
        "children": [{"name": "Lid", "components": [{"type": "TestProbe", "target": ".", "speed": 3}]}, {"name": "Twin"}, {"name": "Twin"}]})");
    ASSERT_TRUE(t);
    GameObject& outside = h.world().createObject("Outside");
    GameObject& orig = h.instantiate(*t);
    auto* all = orig.component<TestAll>();
    GameObject& secondTwin = orig.transform().child(2)->gameObject();
    // These handles are added to the live object and are not in the template. One points outside
    // the copied tree and must stay as it is; the other points inside and must move to the copy.
    all->others.push_back(Handle<GameObject>(&outside));
    all->others.push_back(Handle<GameObject>(&secondTwin));  // same name as its sibling
    orig.transform().find("Lid")->gameObject().component<TestProbe>()->peer = Handle<TestProbe>(nullptr);
    // Only the first Twin is switched off, so the check on the copy's child(1) also shows that
    // run-time changes are copied, not the template's values.
    orig.transform().child(1)->gameObject().setActive(false);
    events().clear();

    GameObject& copy = instantiate(orig, Vec3(4, 0, 0), Quat(1, 0, 0, 0));
    EXPECT_EQ(copy.name(), "Crate");
    EXPECT_NE(&copy, &orig);
    auto* c = copy.component<TestAll>();
    ASSERT_TRUE(c);
    GameObject* lid = &copy.transform().find("Lid")->gameObject();
    EXPECT_NE(lid, &orig.transform().find("Lid")->gameObject());
    EXPECT_EQ(c->count, 7);
    EXPECT_EQ(c->other.get(), lid);
    EXPECT_EQ(c->probe.get(), lid->component<TestProbe>());
    ASSERT_EQ(c->others.size(), 4u);
    // Entries 0, 1 and 3 lie inside the tree and lead to the copy's own objects. Entry 2 still
    // leads to the very same outside object.
    EXPECT_EQ(c->others[0].get(), &copy);
    EXPECT_EQ(c->others[1].get(), lid);
    EXPECT_EQ(c->others[2].get(), &outside);
    EXPECT_EQ(c->others[3].get(), &copy.transform().child(2)->gameObject());
    EXPECT_EQ(lid->component<TestProbe>()->target.get(), &copy);
    EXPECT_FLOAT_EQ(lid->component<TestProbe>()->speed, 3);
    EXPECT_FALSE(copy.transform().child(1)->gameObject().activeSelf());
    EXPECT_EQ(copy.transform().position(), Vec3(4, 0, 0));
    // The log was cleared just before the copy, so these are the copy's callbacks alone. TestAll
    // does not record any, which leaves the probe on Lid.
    EXPECT_EQ(events(), (std::vector<std::string>{"Lid:create:Crate", "Lid:enable"}));
    // The original is untouched.
    EXPECT_EQ(all->other.get(), &orig.transform().find("Lid")->gameObject());

    GameObject& parented = instantiate(orig, Vec3(0, 1, 0), Quat(1, 0, 0, 0), &outside.transform());
    EXPECT_EQ(parented.transform().parent(), &outside.transform());
}

TEST_F(Loading, SettingsReadersRunAfterObjectsExistBeforeCallbacks) {
    std::vector<std::string> seen;
    registerSceneSettingsReader("testProbeCount", [&seen](World& w, const Json& value, FieldContext& ctx) {
        int expected = 0;
        if (!Codec<int>::read(value, expected, ctx)) return;
        // Records found/expected probes and the callbacks logged so far. "2/2 after 0 callbacks"
        // means that both objects were already in the world while no onCreate had run.
        seen.push_back(std::to_string(w.findComponents<TestProbe>(true).size()) + "/" + std::to_string(expected) +
                       " after " + std::to_string(events().size()) + " callbacks");
        if (expected == 99) ctx.error("too many");
    });
    LoadResult r = h.loadJson(R"({"settings": {"testProbeCount": 2},
        "objects": [{"name": "A", "components": [{"type": "TestProbe"}]}, {"name": "B", "components": [{"type": "TestProbe"}]}]})",
                              "S.json");
    ASSERT_TRUE(r.ok) << r.message();
    EXPECT_EQ(seen, (std::vector<std::string>{"2/2 after 0 callbacks"}));
    // Two probes with one create and one enable each make four entries, which shows that the
    // callbacks did run once the reader had returned.
    EXPECT_EQ(events().size(), 4u);

    events().clear();
    // An error from a settings reader fails the whole load. C had been described in the scene, yet
    // it is not in the world afterwards and none of its callbacks ran.
    r = h.loadJson(R"({"settings": {"testProbeCount": 99}, "objects": [{"name": "C", "components": [{"type": "TestProbe"}]}]})", "S2.json");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message(), "S2.json: /settings/testProbeCount: too many");
    EXPECT_EQ(h.find("C"), nullptr);
    EXPECT_TRUE(events().empty());
    // Here the codec rejects the value, so the reader returns early and the codec's own error is
    // reported under the same path.
    r = h.loadJson(R"({"settings": {"testProbeCount": "two"}, "objects": []})", "S3.json");
    EXPECT_EQ(r.message(), "S3.json: /settings/testProbeCount: expected an integer");
}

TEST_F(Loading, SceneChangeThroughTheInstalledLoader) {
    h.data().write("Scenes/One.json", R"({"objects": [{"name": "First", "components": [{"type": "TestProbe", "target": "Second/Child"}]},
        {"name": "Second", "children": [{"name": "Child"}]}]})");
    h.data().write("Scenes/Two.json", R"({"objects": [{"name": "Other"}]})");
    ASSERT_TRUE(h.loadScene("One")) << lastSceneLoadResult().message();
    EXPECT_EQ(h.find<TestProbe>("First")->target.get(), h.find("Second/Child"));
    // This goes through the world instead of the test helper, and the result is checked after a
    // step. The old scene's objects must then be gone and the new one's present.
    h.world().loadScene("Two");
    h.step();
    EXPECT_EQ(h.find("First"), nullptr);
    EXPECT_NE(h.find("Other"), nullptr);
    EXPECT_TRUE(lastSceneLoadResult().ok);
}

}  // namespace
