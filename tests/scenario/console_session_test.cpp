// A console session driven line by line, as a script or a bot would: load, step, read and write
// fields, preferences, the log; and bad lines that fail alone while the session goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/data/loader.h"
#include "engine/data/reflect.h"
#include "engine/data/resources.h"
#include "engine/platform/prefs_store.h"
#include "engine/runtime/console.h"
#include "engine/runtime/engine_types.h"
#include "tests/support/headless.h"

using namespace engine;
using J = nlohmann::json;

namespace {

// A component made for these tests, with one field for each sort of value the tests send through
// the console: number, integer, text, vector and object reference. The scene text and the JSON
// lines below use these members by the names given in registerProbe, so a rename there has to be
// made in those strings too.
struct ConsoleProbe : Component {
    float speed = 1.f;
    int count = 0;
    std::string label;
    Vec3 offset{0.f};
    Handle<GameObject> target;
    // The scene gives it no value, so -1 is what the "fields" answer is expected to show.
    float lastSeen = -1;  // run-time state

    // Registered with a null setter, which makes it readable like a field while a "set" on it is
    // refused as read-only.
    int Doubled() const { return count * 2; }
    // Returns the new total, not the amount added: with count at 10, a call with 5 answers 15.
    int Add(int n) { return count += n; }
    // Returns nothing, so the answer to a call of it must carry no "value".
    void Reset() { count = 0; }
};

// Has to run before a scene naming "ConsoleProbe" is loaded, which is why SetUp calls it first.
// The kind of registration matters: lastSeen goes in through state(), so "fields" also names it in
// its "state" list, and "methods" is expected to list Add before Reset.
void registerProbe() {
    TypeRegistry::instance()
        .add<ConsoleProbe>("ConsoleProbe")
        .field("speed", &ConsoleProbe::speed)
        .field("count", &ConsoleProbe::count)
        .field("label", &ConsoleProbe::label)
        .field("offset", &ConsoleProbe::offset)
        .field("target", &ConsoleProbe::target)
        .state("lastSeen", &ConsoleProbe::lastSeen)
        .property("Doubled", &ConsoleProbe::Doubled, nullptr)
        .method("Add", &ConsoleProbe::Add)
        .method("Reset", &ConsoleProbe::Reset);
}

// The tests count on this layout: three objects, two of them at the top level, and a target given
// as a path to a child. The first 60 characters also serve as the broken scene, so a change to the
// opening lines moves the point where that text is cut.
const char* kProbeScene = R"({
  "objects": [
    { "name": "Root",
      "components": [ { "type": "ConsoleProbe", "speed": 2.5, "count": 3, "label": "hi",
                        "offset": [1, 2, 3], "target": "Root/Child" } ],
      "children": [ { "name": "Child", "position": [0, 1, 0] } ] },
    { "name": "Other" }
  ]
})";

// Gives each test its own world, console and data folder. The type registry and the preferences
// store are process-wide singletons, so SetUp points the store at this test's file and TearDown
// detaches it again.
class ConsoleSession : public ::testing::Test {
protected:
    void SetUp() override {
        registerProbe();
        h.data().write("Scenes/Probe.json", kProbeScene);
        // The cut falls just after the bracket that opens Root's "components", so the JSON ends
        // with its objects and arrays unclosed and cannot parse.
        h.data().write("Scenes/Broken.json", std::string(kProbeScene).substr(0, 60));
        prefsFile = h.data().path() + "/prefs.json";
        PrefsStore::instance().open(prefsFile);
    }
    // The store outlives the fixture; left open on this test's file, it would carry these
    // preferences into the next test that uses it.
    void TearDown() override { PrefsStore::instance().openInMemory(); }
    // Takes raw text, not a JSON value, so that malformed lines can be sent as well. Parsing is
    // told not to throw: an unreadable answer comes back as a discarded value and fails the check
    // with the answer printed. The checks are EXPECT because gtest's ASSERT cannot be used in a
    // function that returns a value.
    J ask(const std::string& line) {
        std::string answer = console.handleLine(line);
        J j = J::parse(answer, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << answer;
        EXPECT_TRUE(j.contains("ok")) << answer;
        return j;
    }
    J askOk(const std::string& line) {
        J j = ask(line);
        EXPECT_EQ(j["ok"], true) << line << " -> " << j.dump();
        return j;
    }
    // Expects a refusal and hands back its message for the caller to search. A refusal without a
    // text in "error" fails here too.
    std::string askError(const std::string& line) {
        J j = ask(line);
        EXPECT_EQ(j["ok"], false) << line << " -> " << j.dump();
        EXPECT_TRUE(j["error"].is_string()) << j.dump();
        return j.value("error", "");
    }

    // The order of these members matters: they are built from top to bottom, w refers to the world
    // inside h, and console is built on w.
    test::HeadlessWorld h;
    World& w = h.world();
    Console console{w};
    // Kept so that a test can open the same file with a second store.
    std::string prefsFile;
};

TEST_F(ConsoleSession, LoadStepAndReadTheClock) {
    J j = askOk(R"({"cmd": "load", "scene": "Probe"})");
    EXPECT_EQ(j["scene"], "Probe");
    j = askOk(R"({"cmd": "scene"})");
    EXPECT_EQ(j["scene"], "Probe");
    // Loading runs no frame, so the counts below start from zero.
    EXPECT_EQ(j["frame"], 0);
    EXPECT_EQ(j["timeScale"], 1.0);

    j = askOk(R"({"cmd": "step", "frames": 3})");
    EXPECT_EQ(j["frame"], 3);
    // A frame is 1/60 s unless changed, so three frames make 0.05 s.
    EXPECT_NEAR(j["time"].get<double>(), 3.0 / 60, 1e-6);
    j = askOk(R"({"cmd": "step", "seconds": 0.5})");
    // Seconds are turned into frames: 0.5 s at 60 per second is 30, on top of the 3 already run.
    EXPECT_EQ(j["frame"], 33);
    j = askOk(R"({"command": "step"})");  // one frame by default; "command" works as the key too
    EXPECT_EQ(j["frame"], 34);
    // Changes the length of later frames only: one second now takes 10 frames of 0.1 s, not 60.
    console.setFrameTime(0.1f);
    j = askOk(R"({"cmd": "step", "seconds": 1})");
    EXPECT_EQ(j["frames"], 10);

    j = askOk(R"({"cmd": "objects"})");
    // The list goes depth first, each parent before its children, so Root/Child comes ahead of
    // Other.
    ASSERT_EQ(j["objects"].size(), 3u);
    EXPECT_EQ(j["objects"][0]["path"], "Root");
    EXPECT_EQ(j["objects"][1]["path"], "Root/Child");
    EXPECT_EQ(j["objects"][2]["path"], "Other");
    EXPECT_NE(std::find(j["objects"][0]["components"].begin(), j["objects"][0]["components"].end(), "ConsoleProbe"),
              j["objects"][0]["components"].end());
    // Depth 0 stops at the top level, leaving out Root/Child. With "under" the depth counts from
    // the named object, so the next line gets Root alone.
    EXPECT_EQ(askOk(R"({"cmd": "objects", "depth": 0})")["objects"].size(), 2u);
    EXPECT_EQ(askOk(R"({"cmd": "objects", "under": "Root", "depth": 0})")["objects"].size(), 1u);
    EXPECT_EQ(askOk(R"({"cmd": "find", "component": "ConsoleProbe"})")["paths"], J::array({"Root"}));
    EXPECT_EQ(askOk(R"({"cmd": "find", "name": "Child"})")["paths"], J::array({"Root/Child"}));
    EXPECT_EQ(askOk(R"({"cmd": "find", "name": "Child", "id": 7})")["id"], 7);  // ids are echoed
}

// The steps build on one another: count goes from 3 to 10, then to 15 by Add and to 0 by Reset,
// and Child moves from Root to Other halfway through. A step put in between can change what the
// later ones expect.
TEST_F(ConsoleSession, GetSetAndCallThroughTheFieldLists) {
    askOk(R"({"cmd": "load", "scene": "Probe"})");
    auto get = [&](const std::string& path, const std::string& comp, const std::string& field) {
        return askOk(J({{"cmd", "get"}, {"path", path}, {"component", comp}, {"field", field}}).dump())["value"];
    };
    // The fractions used here, such as 2.5 and 4.5, are exact in binary, so a float read back as a
    // JSON double can be compared for equality.
    EXPECT_EQ(get("Root", "ConsoleProbe", "speed"), 2.5);
    EXPECT_EQ(get("Root", "ConsoleProbe", "label"), "hi");
    EXPECT_EQ(get("Root", "ConsoleProbe", "offset"), J::array({1.0, 2.0, 3.0}));
    // An object reference reads as the object's path, and the same form is accepted when it is set
    // below; null clears it.
    EXPECT_EQ(get("Root", "ConsoleProbe", "target"), "Root/Child");

    askOk(R"({"cmd": "set", "path": "Root", "component": "ConsoleProbe", "field": "count", "value": 10})");
    EXPECT_EQ(get("Root", "ConsoleProbe", "Doubled"), 20);
    askOk(R"({"cmd": "set", "path": "Root", "component": "ConsoleProbe", "field": "target", "value": "Other"})");
    EXPECT_EQ(get("Root", "ConsoleProbe", "target"), "Other");
    askOk(R"({"cmd": "set", "path": "Root", "component": "ConsoleProbe", "field": "target", "value": null})");
    EXPECT_TRUE(get("Root", "ConsoleProbe", "target").is_null());

    J j = askOk(R"({"cmd": "call", "path": "Root", "component": "ConsoleProbe", "method": "Add", "args": [5]})");
    EXPECT_EQ(j["value"], 15);
    j = askOk(R"({"cmd": "call", "path": "Root", "component": "ConsoleProbe", "method": "Reset"})");
    EXPECT_FALSE(j.contains("value"));
    EXPECT_EQ(get("Root", "ConsoleProbe", "count"), 0);

    j = askOk(R"({"cmd": "fields", "path": "Root", "component": "ConsoleProbe"})");
    EXPECT_EQ(j["fields"]["label"], "hi");
    EXPECT_EQ(j["fields"]["lastSeen"], -1.0);
    // Run-time state appears among the fields with its value, and its name is listed here as well
    // so that a script can tell it apart.
    EXPECT_EQ(j["state"], J::array({"lastSeen"}));
    EXPECT_EQ(j["methods"], J::array({"Add", "Reset"}));

    // Run-time state reads and writes like any field.
    askOk(R"({"cmd": "set", "path": "Root", "component": "ConsoleProbe", "field": "lastSeen", "value": 4.5})");
    EXPECT_EQ(get("Root", "ConsoleProbe", "lastSeen"), 4.5);

    // Transform and GameObject answer on every object.
    EXPECT_EQ(get("Root/Child", "Transform", "position"), J::array({0.0, 1.0, 0.0}));
    askOk(R"({"cmd": "set", "path": "Root", "component": "Transform", "field": "position", "value": [1, 0, 0]})");
    // Moving the parent by 1 along x carries the child from (0, 1, 0) to (1, 1, 0) in the world,
    // while its local position stays as it was.
    EXPECT_EQ(get("Root/Child", "Transform", "position"), J::array({1.0, 1.0, 0.0}));
    EXPECT_EQ(get("Root/Child", "Transform", "localPosition"), J::array({0.0, 1.0, 0.0}));
    // Rotations are given as three angles in degrees; index 1 of the answer is the turn about y.
    askOk(R"({"cmd": "set", "path": "Root", "component": "Transform", "field": "localRotation", "value": [0, 90, 0]})");
    J rot = get("Root", "Transform", "rotation");
    EXPECT_NEAR(rot[1].get<double>(), 90.0, 1e-3);
    EXPECT_EQ(get("Root/Child", "Transform", "parent"), "Root");
    // The new parent changes the child's path, so from here on it is addressed as Other/Child.
    askOk(R"({"cmd": "set", "path": "Root/Child", "component": "Transform", "field": "parent", "value": "Other"})");
    EXPECT_EQ(get("Other/Child", "Transform", "parent"), "Other");
    EXPECT_NEAR(get("Other/Child", "Transform", "position")[1].get<double>(), 1.0, 1e-5);  // world pose kept

    askOk(R"({"cmd": "set", "path": "Other", "component": "GameObject", "field": "activeSelf", "value": false})");
    // Switching off the parent makes the child inactive in the hierarchy but leaves the child's
    // own flag on, as the next line checks.
    EXPECT_EQ(get("Other/Child", "GameObject", "activeInHierarchy"), false);
    EXPECT_EQ(get("Other/Child", "GameObject", "activeSelf"), true);
    askOk(R"({"cmd": "set", "path": "Other", "component": "GameObject", "field": "layer", "value": 13})");
    EXPECT_EQ(get("Other", "GameObject", "layer"), 13);
    EXPECT_EQ(get("Other", "GameObject", "tag"), "Untagged");
}

TEST_F(ConsoleSession, BadLinesFailAloneAndTheSessionGoesOn) {
    askOk(R"({"cmd": "load", "scene": "Probe"})");
    // Pairs a line with a fragment its error must contain. A fragment leaves the wording free to
    // change as long as the message still names what was wrong.
    struct Case {
        const char* line;
        const char* errorHas;
    };
    // Several values sit just past a limit. 1e39 is a valid double but above the largest float,
    // about 3.4e38; 18446744073709551615 is 2^64 - 1, far more than an int holds; 1e999 is too
    // large even for a double. Making Root a child of Root/Child would close the hierarchy into a
    // loop.
    const Case cases[] = {
        {"this is not json", "JSON"},
        {"[1, 2]", "object"},
        {R"({"frames": 3})", "cmd"},
        {R"({"cmd": 42})", "cmd"},
        {R"({"cmd": "fly"})", "unknown command"},
        {R"({"cmd": "step", "frames": -1})", "frames"},
        {R"({"cmd": "step", "frames": "ten"})", "frames"},
        {R"({"cmd": "step", "frames": 2, "seconds": 1})", "not both"},
        {R"({"cmd": "load"})", "scene"},
        {R"({"cmd": "load", "scene": "../../etc/passwd"})", "not a scene name"},
        {R"({"cmd": "get", "path": "Nobody", "component": "Transform", "field": "position"})", "no object"},
        {R"({"cmd": "get", "path": "Root", "component": "Rocket", "field": "x"})", "unknown component"},
        {R"({"cmd": "get", "path": "Other", "component": "ConsoleProbe", "field": "speed"})", "has no component"},
        {R"({"cmd": "get", "path": "Root", "component": "ConsoleProbe", "field": "nope"})", "no field"},
        {R"({"cmd": "get", "path": "Root", "component": "ConsoleProbe"})", "field"},
        {R"({"cmd": "set", "path": "Root", "component": "ConsoleProbe", "field": "speed", "value": "fast"})", "number"},
        {R"({"cmd": "set", "path": "Root", "component": "ConsoleProbe", "field": "count", "value": 1.5})", "integer"},
        {R"({"cmd": "set", "path": "Root", "component": "ConsoleProbe", "field": "offset", "value": [1, 2]})", "3-vector"},
        {R"({"cmd": "set", "path": "Root", "component": "ConsoleProbe", "field": "target", "value": "Ghost"})", "Ghost"},
        {R"({"cmd": "set", "path": "Root", "component": "ConsoleProbe", "field": "Doubled", "value": 4})", "read-only"},
        {R"({"cmd": "set", "path": "Root", "component": "ConsoleProbe", "field": "speed"})", "value"},
        {R"({"cmd": "set", "path": "Root", "component": "GameObject", "field": "activeInHierarchy", "value": true})", "read-only"},
        {R"({"cmd": "set", "path": "Root", "component": "GameObject", "field": "layer", "value": 40})", "layer"},
        {R"({"cmd": "set", "path": "Root", "component": "Transform", "field": "parent", "value": "Root/Child"})", "children"},
        {R"({"cmd": "call", "path": "Root", "component": "ConsoleProbe", "method": "Add", "args": ["x"]})", "integer"},
        {R"({"cmd": "call", "path": "Root", "component": "ConsoleProbe", "method": "Add"})", "argument"},
        {R"({"cmd": "call", "path": "Root", "component": "ConsoleProbe", "method": "Add", "args": 5})", "array"},
        {R"({"cmd": "call", "path": "Root", "component": "ConsoleProbe", "method": "Explode"})", "no method"},
        {R"({"cmd": "prefs_set", "key": "Cash", "value": 1.5, "type": "int"})", "int"},
        {R"({"cmd": "prefs_set", "key": "Cash", "value": 1, "type": "double"})", "type"},
        {R"({"cmd": "prefs_set", "key": "Name", "value": 3, "type": "string"})", "string"},
        {R"({"cmd": "prefs_set", "value": 3, "type": "int"})", "key"},
        {R"({"cmd": "log", "since": "yesterday"})", "since"},
        {R"({"cmd": "load", "scene": "/etc/passwd"})", "not a scene name"},
        {R"({"cmd": "prefs_set", "key": "Sensi", "value": 1e39, "type": "float"})", "3.4e38"},
        {R"({"cmd": "prefs_delete", "all": "yes"})", "field 'all' must be true or false"},
        {R"({"cmd": "prefs_delete", "all": 1})", "field 'all' must be true or false"},
        {R"({"cmd": "set", "path": "Root", "component": "ConsoleProbe", "field": "speed", "value": 1e39})", "out of range"},
        {R"({"cmd": "set", "path": "Root", "component": "ConsoleProbe", "field": "offset", "value": [0, -1e39, 0]})", "offset/1: number out of range"},
        {R"({"cmd": "set", "path": "Root", "component": "ConsoleProbe", "field": "count", "value": 18446744073709551615})", "integer"},
        {R"({"cmd": "step", "frames": 1e999})", "number out of range"},
    };
    // All the lines go to one console with no reload between them, so damage done by one can show
    // up in a later one or in the checks after the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string error = askError(c.line);
        EXPECT_NE(error.find(c.errorHas), std::string::npos) << error;
    }
    // Nothing above changed the state it failed on.
    auto value = [&](const char* field) {
        return askOk(J({{"cmd", "get"}, {"path", "Root"}, {"component", "ConsoleProbe"}, {"field", field}}).dump())["value"];
    };
    // These three fields were the targets of refused writes: speed of "fast" and 1e39, count of
    // 1.5, 2^64 - 1 and the bad Add calls, target of "Ghost". They must still hold the values from
    // the scene file.
    EXPECT_EQ(value("speed"), 2.5);
    EXPECT_EQ(value("count"), 3);
    EXPECT_EQ(value("target"), "Root/Child");
    // A refused prefs_set must not leave the key behind, not even with a default or a rounded
    // value.
    EXPECT_FALSE(PrefsStore::instance().hasKey("Cash"));
    EXPECT_FALSE(PrefsStore::instance().hasKey("Sensi"));
    EXPECT_EQ(askOk(R"({"cmd": "scene"})")["scene"], "Probe");
    EXPECT_FALSE(console.quitRequested());
    EXPECT_EQ(console.handleLine("   "), "");  // blank lines get no answer
}

// Text nested `depth` levels deep: [[[ ... ]]] or {"a": {"a": ... }}.
std::string nested(size_t depth, bool objects = false) {
    // Two levels give [[1]] or {"a": {"a": 1}}. Loops build the text, so the depth asked for costs
    // no call stack here.
    std::string out;
    for (size_t i = 0; i < depth; ++i) out += objects ? "{\"a\": " : "[";
    out += "1";
    for (size_t i = 0; i < depth; ++i) out += objects ? "}" : "]";
    return out;
}

TEST_F(ConsoleSession, DeeplyNestedValuesAreRefusedWhereverTheyAppear) {
    askOk(R"({"cmd": "load", "scene": "Probe"})");
    // Adds a button for the onClick line. The scene's name stays "Probe", which the loop below
    // relies on.
    ASSERT_TRUE(h.loadJson(R"({"objects": [{"name": "Btn", "components": [{"type": "Button"}]}]})").ok);
    // Each line carries its deep value at @: the id is copied into the answer, the others are
    // decoded, stored or bound to a handler.
    const char* lines[] = {
        R"({"cmd": "scene", "id": @})",
        R"({"cmd": "call", "path": "Root", "component": "ConsoleProbe", "method": "Add", "args": [@]})",
        R"({"cmd": "set", "path": "Root", "component": "ConsoleProbe", "field": "label", "value": @})",
        R"({"cmd": "set", "path": "Btn", "component": "Button", "field": "onClick",
            "value": [{"target": "Root", "component": "ConsoleProbe", "method": "Add", "args": [@]}]})",
        R"({"cmd": "echo_deep", "text": @})",
    };
    // This handler accepts whatever it is given and copies it into the answer, so the refusal
    // expected below has to come from the console and not from the command.
    registerConsoleCommand("echo_deep", [](World&, const Json& req, Json& answer, std::string&) {
        answer["text"] = req["text"];
        return true;
    });
    for (const char* line : lines) {
        for (bool objects : {false, true}) {
            std::string text = line;
            // Code that calls itself once per level could run out of stack at 200000 levels. As
            // objects the value is about 1.4 million characters long, so the trace below names the
            // short template and the error is cut to 200 characters when printed.
            text.replace(text.find('@'), 1, nested(200000, objects));
            SCOPED_TRACE(std::string(line) + (objects ? " (objects)" : " (arrays)"));
            std::string error = askError(text);
            EXPECT_NE(error.find("nested deeper than"), std::string::npos) << error.substr(0, 200);
            // Asked after each refusal, to show that the console still answers and the scene is
            // still there.
            EXPECT_EQ(askOk(R"({"cmd": "scene"})")["scene"], "Probe");
        }
    }
    // Nesting within the bound works as before.
    J j = askOk(R"({"cmd": "scene", "id": )" + nested(100) + "}");
    // A depth of 100 is accepted, and the id comes back whole.
    EXPECT_EQ(j["id"], J::parse(nested(100)));
    // Still empty: the refused onClick value did not bind part of its handler.
    EXPECT_EQ(askOk(R"({"cmd": "get", "path": "Btn", "component": "Button", "field": "onClick"})")["value"], J::array());
}

TEST_F(ConsoleSession, ABrokenSceneFailsTheLoadNamingTheFile) {
    std::string error = askError(R"({"cmd": "load", "scene": "Broken"})");
    EXPECT_NE(error.find("Broken.json"), std::string::npos) << error;
    EXPECT_NE(askError(R"({"cmd": "load", "scene": "Missing"})").find("Missing"), std::string::npos);
    // A folder where a template file should be is no syntax error.
    h.data().write("Scenes/FolderTemplate.json", R"({"objects": [{"template": "Templates/Folder"}]})");
    // The folder bears the exact name of the template file, so the path exists but cannot be read
    // as a file. The message has to say so, and must not blame the JSON.
    std::filesystem::create_directories(h.data().path() + "/Templates/Folder.json");
    error = askError(R"({"cmd": "load", "scene": "FolderTemplate"})");
    EXPECT_NE(error.find("Templates/Folder.json: is a folder, not a file"), std::string::npos) << error;
    EXPECT_EQ(error.find("syntax"), std::string::npos) << error;
    askOk(R"({"cmd": "load", "scene": "Probe"})");
    // One Root, so the failed loads before it left no second copy or half-built scene in the
    // world.
    EXPECT_EQ(askOk(R"({"cmd": "find", "name": "Root"})")["paths"].size(), 1u);
}

// A load that fails (no such scene, a syntax error, a dangling reference) leaves the scene that
// was running exactly as it was: its name, its objects and their values.
TEST_F(ConsoleSession, AFailedLoadLeavesTheCurrentSceneAsItWas) {
    // Valid JSON with a known component; what makes it fail is the reference to an object that
    // does not exist.
    h.data().write("Scenes/Dangling.json", R"({"objects": [{"name": "A", "components": [
        {"type": "ConsoleProbe", "target": "Nowhere"}]}]})");
    askOk(R"({"cmd": "load", "scene": "Probe"})");
    // The scene file says 3, so 42 tells a scene left untouched from one that was quietly loaded
    // again.
    askOk(R"({"cmd": "set", "path": "Root", "component": "ConsoleProbe", "field": "count", "value": 42})");
    // Two frames are run so that the clock is tested too: the step at the end must reach frame 3,
    // and a reset clock would give 1.
    askOk(R"({"cmd": "step", "frames": 2})");
    const J before = askOk(R"({"cmd": "objects"})")["objects"];
    for (const char* scene : {"Missing", "Broken", "Dangling"}) {
        SCOPED_TRACE(scene);
        std::string error = askError(J({{"cmd", "load"}, {"scene", scene}}).dump());
        EXPECT_NE(error.find(scene), std::string::npos) << error;
        EXPECT_EQ(askOk(R"({"cmd": "scene"})")["scene"], "Probe");
        // Compares the whole listing, so an object added, lost, renamed or moved by the failed
        // load would show.
        EXPECT_EQ(askOk(R"({"cmd": "objects"})")["objects"], before);
        EXPECT_EQ(askOk(R"({"cmd": "get", "path": "Root", "component": "ConsoleProbe", "field": "count"})")["value"], 42);
    }
    EXPECT_EQ(askOk(R"({"cmd": "step"})")["frame"], 3) << "the scene runs on";
}

TEST_F(ConsoleSession, PreferencesAndTheLog) {
    askOk(R"({"cmd": "prefs_set", "key": "Cash", "value": 500, "type": "int"})");
    askOk(R"({"cmd": "prefs_set", "key": "AimSensitivity", "value": 0.75, "type": "float"})");
    askOk(R"({"cmd": "prefs_set", "key": "SelectedWeapon", "value": "Shotgun", "type": "string"})");
    J p = askOk(R"({"cmd": "prefs"})")["prefs"];
    EXPECT_EQ(p["Cash"], J({{"value", 500}, {"type", "int"}}));
    EXPECT_EQ(p["AimSensitivity"], J({{"value", 0.75}, {"type", "float"}}));
    EXPECT_EQ(p["SelectedWeapon"], J({{"value", "Shotgun"}, {"type", "string"}}));
    EXPECT_EQ(PrefsStore::instance().getFloat("AimSensitivity"), 0.75f);

    // Already on disk: a fresh store reading the file sees it.
    PrefsStore other;
    // Opened while the first store is still in use and without an explicit save, so prefs_set
    // itself must have written the file.
    other.open(prefsFile);
    EXPECT_EQ(other.getInt("Cash"), 500);

    J d = askOk(R"({"cmd": "prefs_delete", "key": "Cash"})");
    EXPECT_EQ(d["existed"], true);
    EXPECT_FALSE(askOk(R"({"cmd": "prefs"})")["prefs"].contains("Cash"));

    // The mark is the number of the last line logged so far, and "since" leaves that line out: the
    // answer holds the marker alone, numbered mark + 1. It also means that the "log" command must
    // not log a line of its own before answering.
    uint64_t mark = Log::lastNumber();
    Log::info("console marker line");
    J lines = askOk(J({{"cmd", "log"}, {"since", mark}}).dump())["lines"];
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["text"], "console marker line");
    EXPECT_EQ(lines[0]["n"], mark + 1);
    EXPECT_EQ(lines[0]["level"], "info");
}

TEST_F(ConsoleSession, RunAnswersEveryLineInOrderAndStopsAtQuit) {
    // Six lines go in and four answers are expected: the blank line gets none, and the step after
    // quit is not carried out.
    std::istringstream in(
        "{\"cmd\": \"load\", \"scene\": \"Probe\"}\n"
        "\n"
        "not json\n"
        "{\"cmd\": \"step\", \"frames\": 2}\n"
        "{\"cmd\": \"quit\"}\n"
        "{\"cmd\": \"step\", \"frames\": 2}\n");
    std::ostringstream out;
    // The result is 0 although one line failed; a bad line gets its own error answer and does not
    // end the session.
    EXPECT_EQ(console.run(in, out), 0);
    EXPECT_TRUE(console.quitRequested());
    std::vector<J> answers;
    std::istringstream lines(out.str());
    for (std::string l; std::getline(lines, l);) answers.push_back(J::parse(l));
    ASSERT_EQ(answers.size(), 4u) << out.str();
    EXPECT_EQ(answers[0]["ok"], true);
    EXPECT_EQ(answers[1]["ok"], false);
    // The step counts from the load's frame 0, so the bad line in between cost no frame.
    EXPECT_EQ(answers[2]["frame"], 2);
    EXPECT_EQ(answers[3]["ok"], true);
    EXPECT_EQ(w.clock().frameCount, 2u);  // nothing after quit ran
}

TEST_F(ConsoleSession, RegisteredCommandsJoinTheSession) {
    // A handler reports through its return value: false with a text in error becomes a refusal,
    // true sends the fields it put in answer. It is registered without naming a console, and the
    // one the fixture has already built must still find it.
    registerConsoleCommand("echo_test", [](World&, const Json& req, Json& answer, std::string& error) {
        if (!req.contains("text")) {
            error = "missing field 'text'";
            return false;
        }
        answer["text"] = req["text"];
        return true;
    });
    EXPECT_EQ(askOk(R"({"cmd": "echo_test", "text": "hello"})")["text"], "hello");
    EXPECT_NE(askError(R"({"cmd": "echo_test"})").find("text"), std::string::npos);
    // help lists the built-in commands and the registered ones, each once.
    J names = askOk(R"({"cmd": "help"})")["commands"];
    ASSERT_TRUE(names.is_array());
    // Looks for chosen names and not for the exact list, since other tests in the same process may
    // have registered commands of their own.
    for (const char* c : {"echo_test", "fields", "get", "help", "key", "quit", "step"})
        EXPECT_EQ(std::count(names.begin(), names.end(), J(c)), 1) << c << " in " << names.dump();
}

}  // namespace
