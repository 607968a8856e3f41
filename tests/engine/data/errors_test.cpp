// Bad data files: every fault is an error naming the file and the JSON pointer, all faults are
// reported, nothing crashes and a faulty scene leaves nothing behind.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "engine/audio/audio_clip.h"
#include "engine/ui/sprite.h"
#include "tests/engine/data/test_types.h"
#include "tests/support/headless.h"

using namespace engine;
using namespace datatest;

namespace {

class DataErrors : public ::testing::Test {
protected:
    void SetUp() override {
        registerTestTypes();
        // The event list is reached through a function, not held by the fixture, so it is emptied
        // here; later tests take an empty list as proof that no callback ran.
        events().clear();
        h.data().write("Assets/Note.txt", "hello");
        // A template that lists itself as its own child; loading it would never end without a
        // check for the cycle.
        h.data().write("Templates/Self.json", R"({"name": "Loop", "children": [{"template": "Templates/Self"}]})");
    }
    test::HeadlessWorld h;
};

// One faulty document and the message it must give. Other errors may accompany the expected one,
// as only a part of a single error has to match.
struct Fault {
    const char* what;
    bool scene;             // a scene document, else a template
    const char* text;
    const char* expected;   // a substring of one error, after "<file>: "
};

// Syntax positions count from 1. The cut text ends after column 21 of its fourth line, so the
// error stands at column 22; in the scene, column 30 is the second of the two commas. The number
// rows separate two limits: 1e999 does not fit a double, while 1e39 does but exceeds a float's
// maximum of about 3.4e38. The unsigned value is the largest of 64 bits, which must be refused and
// not wrap round to -1.
const Fault kFaults[] = {
    {"syntax cut in half", false, "{\n  \"name\": \"A\",\n  \"components\": [\n    {\"type\": \"TestPro", "syntax error at line 4, column 22"},
    {"syntax in a scene", true, "{\"objects\": [ {\"name\": \"A\"} ,, ]}", "syntax error at line 1, column 30"},
    {"unknown component", false, R"({"components": [{"type": "TestProbe"}, {"type": "NoSuchThing"}]})",
     "/components/1/type: unknown component type 'NoSuchThing'"},
    {"component without type", false, R"({"components": [{"speed": 2}]})", "/components/0: missing \"type\""},
    {"transform as component", false, R"({"components": [{"type": "Transform"}]})", "/components/0/type: Transform is no component entry"},
    {"unknown field", false, R"({"components": [{"type": "TestProbe", "sped": 2}]})", "/components/0/sped: unknown field 'sped' of TestProbe"},
    {"run-time state in a template", false, R"({"components": [{"type": "TestProbe", "hits": 3}]})",
     "/components/0/hits: 'hits' of TestProbe is run-time state, not a value set in data"},
    {"run-time state in a scene", true,
     R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "TestProbe", "hits": 0}]}]}]})",
     "/objects/0/children/0/components/0/hits: 'hits' of TestProbe is run-time state"},
    {"wrong type", false, R"({"components": [{"type": "TestProbe", "speed": "fast"}]})", "/components/0/speed: expected a number"},
    {"wrong type in base field", false, R"({"components": [{"type": "TestDerived", "baseValue": [1]}]})",
     "/components/0/baseValue: expected a number"},
    {"wrong element type", false, R"({"components": [{"type": "TestAll", "counts": [1, "x"]}]})", "/components/0/counts/1: expected an integer"},
    {"wrong pose type", false, R"({"position": [1, 2]})", "/position: expected a 3-vector"},
    {"dangling reference", false, R"({"components": [{"type": "TestProbe", "target": "Body/Nope"}], "children": [{"name": "Body"}]})",
     "/components/0/target: dangling reference: no object at path 'Body/Nope'"},
    {"reference to a missing component", false,
     R"({"components": [{"type": "TestProbe", "peer": "Body"}], "children": [{"name": "Body"}]})",
     "/components/0/peer: object 'Body' has no TestProbe"},
    {"dangling reference in a scene", true, R"({"objects": [{"name": "A", "components": [{"type": "TestProbe", "target": "B"}]}]})",
     "/objects/0/components/0/target: dangling reference"},
    {"missing asset", false, R"({"components": [{"type": "TestAll", "asset": "Assets/Gone"}]})", "/components/0/asset: missing asset 'Assets/Gone'"},
    {"asset path leaving the data folder", false, R"({"components": [{"type": "TestAll", "asset": "../etc/passwd"}]})",
     "/components/0/asset: bad resource path"},
    {"missing nested template", true, R"({"objects": [{"template": "Templates/Gone"}]})", "/objects/0/template: missing asset 'Templates/Gone'"},
    {"template including itself", false, R"({"children": [{"template": "Templates/Self"}]})", "includes itself"},
    {"bad layer", false, R"({"layer": 32})", "/layer: layer must be an integer from 0 to 31"},
    {"unknown object key", false, R"({"name": "A", "colour": "red"})", "/colour: unknown key 'colour'"},
    {"components on an instance", true, R"({"objects": [{"template": "Templates/Self", "components": []}]})",
     "/objects/0/components: a template instance takes no 'components'"},
    {"deep fault in a scene", true,
     R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "TestProbe", "speed": true}]}]}]})",
     "/objects/0/children/0/components/0/speed: expected a number"},
    {"unknown scene key", true, R"({"objects": [], "lights": []})", "/lights: unknown key 'lights'"},
    {"unknown scene setting", true, R"({"objects": [], "settings": {"weather": {}}})", "/settings/weather: no reader for scene setting"},
    {"scene that is no object", true, R"([1, 2])", "(root): expected a scene object"},
    {"number beyond double range", false, R"({"components": [{"type": "TestProbe", "speed": 1e999}]})",
     "/components/0/speed: number out of range: 1e999"},
    {"number beyond double range in a scene", true, R"({"objects": [{"name": "A", "position": [0, -1e999, 0]}]})",
     "/objects/0/position/1: number out of range: -1e999"},
    {"number beyond float range", false, R"({"components": [{"type": "TestProbe", "speed": 1e39}]})",
     "/components/0/speed: number out of range for a float"},
    {"vector element beyond float range", false, R"({"position": [0, 1e39, 0]})", "/position/1: number out of range for a float"},
    {"unsigned 64-bit integer", false, R"({"components": [{"type": "TestAll", "count": 18446744073709551615}]})",
     "/components/0/count: expected an integer"},
};

TEST_F(DataErrors, EachFaultNamesFileAndPath) {
    for (const Fault& f : kFaults) {
        SCOPED_TRACE(f.what);
        // Only a name for the messages: the JSON itself is passed as text, and the test writes no
        // file of this name.
        std::string file = f.scene ? "data/Scenes/Bad.json" : "data/Templates/Bad.json";
        LoadResult r;
        if (f.scene) {
            r = loadSceneJson(h.world(), f.text, file);
        } else {
            // A template reports failure twice, by a null result and through the LoadResult.
            EXPECT_EQ(Template::fromJson(f.text, file, &r), nullptr);
        }
        EXPECT_FALSE(r.ok);
        // Without this an empty list would skip the loop below and say only that the message was
        // not found.
        ASSERT_FALSE(r.errors.empty());
        bool found = false;
        for (const auto& e : r.errors) {
            // The prefix is required of every error, not just of the expected one.
            EXPECT_EQ(e.rfind(file + ": ", 0), 0u) << e;
            if (e.find(f.expected) != std::string::npos) found = true;
        }
        EXPECT_TRUE(found) << r.message();
    }
    // All the faulty scenes were loaded into the same world, so one check at the end covers
    // anything that any of them left behind.
    EXPECT_EQ(h.world().objectCount(), 0u);
    EXPECT_TRUE(events().empty()) << "no callback runs for a file that fails";
}

TEST_F(DataErrors, AllFaultsOfAFileAreReported) {
    // Holds seven faults spread over the root, its components and a child, of several kinds: bad
    // values, an unknown key, an unknown type, a dangling reference and a missing asset. The ratio
    // of 2 is valid although it is written as an integer, and must not be reported.
    const char* text = R"({
        "name": "A", "layer": -1, "shape": 1,
        "components": [{"type": "TestProbe", "speed": "x", "target": "Nope"}, {"type": "Missing"}],
        "children": [{"name": "B", "components": [{"type": "TestAll", "ratio": 2, "asset": "Assets/Gone", "count": 1.5}]}]
    })";
    LoadResult r;
    EXPECT_EQ(Template::fromJson(text, "T.json", &r), nullptr);
    std::vector<std::string> expected = {
        "T.json: /layer:", "T.json: /shape:", "T.json: /components/0/speed:", "T.json: /components/0/target:",
        "T.json: /components/1/type:", "T.json: /children/0/components/0/asset:", "T.json: /children/0/components/0/count:"};
    for (const auto& want : expected) {
        bool found = false;
        // Matches at the start of the error, so each expected entry fixes the file and the full
        // path up to the colon.
        for (const auto& e : r.errors) found = found || e.rfind(want, 0) == 0;
        EXPECT_TRUE(found) << want << "\n" << r.message();
    }
    // The loop shows that none is missing; the equal count shows that there are no extra ones,
    // such as a second report of the same fault.
    EXPECT_EQ(r.errors.size(), expected.size()) << r.message();
}

TEST_F(DataErrors, EveryCutOfAGoodFileFailsCleanlyOrLoads) {
    const std::string good = R"({"name": "Bomb", "layer": 3, "position": [1, 2, 3], "rotation": [0, 90, 0],
        "components": [{"type": "TestProbe", "target": "Body", "speed": 2.5}],
        "children": [{"name": "Body", "active": false, "components": [{"type": "TestAll", "counts": [1, 2]}]}]})";
    // The uncut text has to load first, otherwise the failures below could come from something
    // else than the cut.
    ASSERT_NE(Template::fromJson(good, "Good.json"), nullptr);
    // Runs from the empty text to the one that lacks only the last character. Every such piece is
    // without the closing brace of the root object, so none is valid JSON and each must give a
    // syntax error.
    for (size_t n = 0; n < good.size(); ++n) {
        LoadResult r;
        auto t = Template::fromJson(good.substr(0, n), "Cut.json", &r);
        EXPECT_EQ(t, nullptr) << n;
        ASSERT_FALSE(r.errors.empty()) << n;
        EXPECT_NE(r.errors[0].find("Cut.json: syntax error at line"), std::string::npos) << r.errors[0];
    }
}

// nested(3) gives "[[[]]]": as many arrays as the depth, the innermost of them empty. The text is
// put together without recursion, so its own depth costs no stack.
std::string nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST_F(DataErrors, DeepNestingIsRefusedWithItsPath) {
    // Far beyond any stack: a handler's bound arguments are copied and written out whole.
    const std::string deep = nested(200000);
    // The deep value is placed in a handler's arguments, where any JSON may stand, so no check of
    // the expected type would stop it early.
    LoadResult r = loadSceneJson(h.world(), R"({"objects": [{"name": "A", "components": [{"type": "Button", "onClick": [
        {"target": "A", "component": "Button", "method": "click", "args": )" + deep + "}]}]}]}",
                                 "data/Scenes/Deep.json");
    EXPECT_FALSE(r.ok);
    // One error for the whole value, not one for each level beyond the bound.
    ASSERT_EQ(r.errors.size(), 1u);
    // Every level adds another "/0" to the path, so only its beginning is compared, and the
    // failure text is cut to 200 characters to stay readable.
    EXPECT_EQ(r.errors[0].rfind("data/Scenes/Deep.json: /objects/0/components/0/onClick/0/args/0/0/0/", 0), 0u) << r.errors[0].substr(0, 200);
    EXPECT_NE(r.errors[0].find(": nested deeper than"), std::string::npos);

    // The same value in a typed field: the depth is reported, not the wrong type. The result
    // object is used again, and the count of one below requires that the call replaces the earlier
    // errors instead of adding to them.
    EXPECT_EQ(Template::fromJson(R"({"name": "T", "components": [{"type": "TestAll", "label": )" + deep + "}]}", "T.json", &r), nullptr);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].rfind("T.json: /components/0/label/0/0/", 0), 0u) << r.errors[0].substr(0, 200);
    // Nesting inside the bound is an ordinary value (here: the wrong type).
    EXPECT_EQ(Template::fromJson(R"({"components": [{"type": "TestAll", "label": )" + nested(100) + "}]}", "T.json", &r), nullptr);
    // At 100 levels the value passes the depth check and reaches the field's own reader, which
    // complains about the type.
    EXPECT_NE(r.message().find("T.json: /components/0/label: expected a string"), std::string::npos) << r.message();
    EXPECT_EQ(h.world().objectCount(), 0u);
}

TEST_F(DataErrors, AFaultInANestedTemplateNamesTheTemplateFile) {
    // The fault sits in a template that the scene merely refers to, so the message has to lead
    // from the one file to the other.
    h.data().write("Templates/Huge.json", R"({"name": "H", "components": [{"type": "TestProbe", "speed": 1e999}]})");
    h.data().write("Scenes/UsesHuge.json", R"({"objects": [{"template": "Templates/Huge"}]})");
    EXPECT_FALSE(h.loadScene("UsesHuge"));
    std::string m = lastSceneLoadResult().message();
    // First comes the place in the scene that names the template, then the template's own file
    // with the path inside it. Both are needed to find the fault, since several scenes may use one
    // template.
    EXPECT_NE(m.find("Scenes/UsesHuge.json: /objects/0/template: "), std::string::npos) << m;
    EXPECT_NE(m.find("Templates/Huge.json: /components/0/speed: number out of range: 1e999"), std::string::npos) << m;
    // The JSON library puts this word into the text of its exceptions; the message must be the
    // engine's own wording.
    EXPECT_EQ(m.find("json.exception"), std::string::npos) << m;
}

TEST_F(DataErrors, OnlyRegularFilesAreRead) {
    // A folder whose name ends like a template file's. The call also creates the Templates folder
    // above it, which the first pipe needs.
    std::filesystem::create_directories(h.data().path() + "/Templates/Folder.json");
    // mkfifo creates no parent folders, so this one must exist before the pipe in it is made.
    std::filesystem::create_directories(h.data().path() + "/Scenes");
    ASSERT_EQ(::mkfifo((h.data().path() + "/Templates/Pipe.json").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((h.data().path() + "/Scenes/PipeScene.json").c_str(), 0600), 0);
    const std::pair<const char*, const char*> cases[] = {
        {"Folder", "Templates/Folder.json: is a folder, not a file"},
        {"Pipe", "Templates/Pipe.json: is a named pipe, not a file"},  // would block forever if opened
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        // Each case gets a scene that includes the odd entry as a template, so the refusal is
        // tested on the way a game would reach it, through a scene load.
        h.data().write(std::string("Scenes/Uses") + name + ".json",
                       std::string(R"({"objects": [{"template": "Templates/)") + name + R"("}]})");
        EXPECT_FALSE(h.loadScene(std::string("Uses") + name));
        EXPECT_NE(lastSceneLoadResult().message().find(expected), std::string::npos) << lastSceneLoadResult().message();
    }
    // Here the scene file itself is the pipe, which goes through the reading of scenes instead of
    // templates.
    EXPECT_FALSE(h.loadScene("PipeScene"));
    EXPECT_NE(lastSceneLoadResult().message().find("Scenes/PipeScene.json: is a named pipe, not a file"), std::string::npos)
        << lastSceneLoadResult().message();

    // Pictures and sounds too.
    const std::string pipe = h.data().path() + "/Templates/Pipe.json";
    std::string error;
    EXPECT_EQ(Texture::fromFile(pipe, &error), nullptr);
    EXPECT_NE(error.find("is a named pipe"), std::string::npos) << error;
    EXPECT_EQ(AudioClip::fromWavFile(pipe, error), nullptr);
    EXPECT_NE(error.find("is a named pipe"), std::string::npos) << error;
}

TEST_F(DataErrors, FailedSceneLoadLogsEachFaultAndLeavesNothing) {
    // The first object is valid and stands before the faulty one, so creating objects while still
    // reading would leave it behind in the world. The second has two faults in one component, a
    // wrong type and a dangling reference.
    h.data().write("Scenes/Broken.json", R"({"objects": [
        {"name": "Fine", "components": [{"type": "TestProbe"}]},
        {"name": "Bad", "components": [{"type": "TestProbe", "speed": "x", "target": "Ghost"}]}]})");
    // Clears what was logged before, so that the lines counted below come from this load alone.
    h.resetLog();
    EXPECT_FALSE(h.loadScene("Broken"));
    const LoadResult& r = lastSceneLoadResult();
    ASSERT_EQ(r.errors.size(), 2u) << r.message();
    // Counts only lines of level Error that name both the file and the faulty component: one for
    // the speed and one for the target. A single line summing up the failure would not be enough.
    size_t errorLines = 0;
    for (const auto& l : h.log().lines())
        if (l.level == LogLevel::Error && l.text.find("Scenes/Broken.json: /objects/1/components/0/") != std::string::npos) ++errorLines;
    EXPECT_EQ(errorLines, 2u) << h.log().text();
    EXPECT_EQ(h.world().objectCount(), 0u);
    EXPECT_TRUE(events().empty()) << "objects of a failed scene get neither create nor destroy callbacks";

    // Nothing was written under this name; the message must still say which file was looked for.
    EXPECT_FALSE(h.loadScene("Missing"));
    EXPECT_NE(lastSceneLoadResult().message().find("Scenes/Missing.json"), std::string::npos);
    // Names that climb out of the scene folder, directly or by way of a subfolder, an absolute
    // path and an empty name. They must be turned down as names, with a message different from
    // that for a file that does not exist.
    for (const char* bad : {"../Broken", "Sub/../../x", "/etc/passwd", ""}) {
        EXPECT_FALSE(h.loadScene(bad)) << bad;
        EXPECT_NE(lastSceneLoadResult().message().find("bad scene name"), std::string::npos) << bad;
    }
}

}  // namespace
