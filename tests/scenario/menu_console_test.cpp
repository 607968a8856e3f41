// The front end through the automation console of the game program itself, over two runs that
// share one preference file, as a script would play it: a first launch from an empty store
// (the consent panel in front of everything, no ads), consent given, settings changed; then a
// restart that finds the consent and the settings kept, and the weapon advice that leads to the
// shop.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/run_program.h"

namespace fs = std::filesystem;
using J = nlohmann::json;

namespace {

// Plays each script in its own process of the game: run() joins the command lines into one input,
// starts the program and parses its output into one JSON answer per command. An answer therefore
// has the index of its command, and the tests read a[i] by that position. Nothing in memory passes
// from one run to the next; prefs.json in the work directory is what links them.
class MenuConsole : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side apart. Leftovers under the same
        // id are wiped first, because the first launch must find no preferences.
        work = fs::temp_directory_path() / ("td_menu_console_" + std::to_string(::getpid()));
        fs::remove_all(work);
        fs::create_directories(work);
    }
    void TearDown() override { fs::remove_all(work); }

    // One run of the game on the console with these command lines; the answers, one per line.
    std::vector<J> run(const std::vector<std::string>& lines) {
        std::string input;
        for (const std::string& l : lines) input += l + "\n";
        // The added quit ends the session and is answered too, so 14 commands must give 15
        // answers.
        input += R"({"cmd":"quit"})" "\n";
        const std::string prefs = (work / "prefs.json").string();
        engine::test::RunResult r = engine::test::runProgram(
            TD_EXECUTABLE, {"--headless", "--console", "--data", TD_SOURCE_DIR "/data", "--prefs", prefs}, work.string(),
            input);
        // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function
        // returning the answers cannot do.
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<J> answers;
        std::istringstream out(r.out);
        // Parsing without exceptions turns a line that is not JSON into a discarded value, which
        // still takes its place, so later answers keep their index.
        for (std::string line; std::getline(out, line);) answers.push_back(J::parse(line, nullptr, false));
        EXPECT_EQ(answers.size(), lines.size() + 1) << r.out << r.err;
        // After a short output the vector is padded with nulls, so that indexing by command stays
        // in range and the checks fail instead of reading past the end.
        answers.resize(lines.size() + 1);
        return answers;
    }
    static std::string get(const std::string& path, const std::string& component, const std::string& field) {
        return J{{"cmd", "get"}, {"path", path}, {"component", component}, {"field", field}}.dump();
    }
    static std::string click(const std::string& path) { return J{{"cmd", "click"}, {"path", path}}.dump(); }
    static std::string setSlider(const std::string& path, float value) {
        return J{{"cmd", "set"}, {"path", path}, {"component", "Slider"}, {"field", "value"}, {"value", value}}.dump();
    }

    fs::path work;
};

TEST_F(MenuConsole, FirstLaunchConsentSettingsKeptAcrossARestartAndTheAdviceLeadsToTheShop) {
    const std::string step = R"({"cmd":"step","frames":1})";
    std::vector<J> a = run({
        step,
        get("Canvas/GdprPopUp", "GameObject", "activeSelf"),  // 1
        R"({"cmd":"ads"})",                                     // 2
        click("Canvas/PlayBtn"),                                // 3: behind the panel
        click("Canvas/GdprPopUp/Panel/AcceptBtn"),              // 4
        R"({"cmd":"ads"})",                                     // 5
        click("Canvas/SettingsBtn"),                            // 6
        step,
        click("Settings/Panel/Audio/MusicOnBtn"),               // 8
        click("Settings/Panel/ControlsTab"),                     // 9
        setSlider("Settings/Panel/Controls/AimSensiSlider", 0.25f),  // 10
        click("Settings/Panel/GraphicsTab"),                     // 11
        setSlider("Settings/Panel/Graphics/HudSizeSlider", 125),  // 12
        click("Settings/Panel/DoneBtn"),                         // 13
        step,
        R"({"cmd":"find","name":"Settings"})",                   // 15
    });
    EXPECT_EQ(a[1]["value"], true);
    EXPECT_EQ(a[2]["initialised"], false);
    EXPECT_EQ(a[2]["banner"]["visible"], false);
    EXPECT_EQ(a[3]["ok"], false) << "the consent panel covers the menu: " << a[3].dump();
    EXPECT_EQ(a[4]["ok"], true) << a[4].dump();
    EXPECT_EQ(a[5]["consent"]["accepted"], true);
    EXPECT_EQ(a[5]["banner"]["visible"], true);
    for (int i : {6, 8, 9, 10, 11, 12, 13}) EXPECT_EQ(a[i]["ok"], true) << i << ": " << a[i].dump();
    EXPECT_TRUE(a[15]["paths"].empty()) << "done closed the panel";

    a = run({
        step,
        get("Canvas/GdprPopUp", "GameObject", "activeSelf"),  // 1
        R"({"cmd":"ads"})",                                     // 2
        R"({"cmd":"prefs"})",                                   // 3
        get("AudioManager/Music", "AudioSource", "mute"),      // 4
        click("Canvas/SettingsBtn"),                            // 5
        step,
        get("Settings/Panel/Audio/MusicOffBtn", "GameObject", "activeSelf"),     // 7
        get("Settings/Panel/Controls/AimSensiSlider", "Slider", "value"),     // 8
        get("Settings/Panel/Graphics/HudSizeSlider", "Slider", "value"),      // 9
        click("Settings/Panel/DoneBtn"),
        step,
        R"({"cmd":"prefs_set","key":"Cash","value":1500,"type":"int"})",
        click("Canvas/PlayBtn"),                                 // 13
        R"({"cmd":"find","name":"WeaponAdvicePopup"})",          // 14
        click("WeaponAdvicePopup/Panel/PositiveBtn"),            // 15
        step,
        R"({"cmd":"scene"})",                                    // 17
    });
    EXPECT_EQ(a[1]["value"], false) << "consent is remembered";
    EXPECT_EQ(a[2]["banner"]["visible"], true);
    const J& prefs = a[3]["prefs"];
    EXPECT_EQ(prefs["Gdpr"]["value"], 1);
    EXPECT_EQ(prefs["LaunchCounter"]["value"], 2);
    EXPECT_EQ(prefs["MusicState"]["value"], 0);
    EXPECT_EQ(prefs["AimSensitivity"]["value"], 0.25);
    EXPECT_EQ(prefs["HudScale"]["value"], 1.25);
    EXPECT_FALSE(prefs.contains("ZoomAimSensitivity")) << "never set, it follows the aim";
    EXPECT_EQ(a[4]["value"], true);
    EXPECT_EQ(a[7]["value"], true);
    EXPECT_EQ(a[8]["value"], 0.25);
    EXPECT_EQ(a[9]["value"], 125);
    EXPECT_EQ(a[13]["ok"], true);
    EXPECT_EQ(a[14]["paths"].size(), 1u);
    EXPECT_EQ(a[15]["ok"], true) << a[15].dump();
    EXPECT_EQ(a[17]["scene"], "WeaponSelection");
}

// The menu with the keys alone, and again with a pad alone: the first press shows the focus on
// the consent panel in front of everything, choosing accepts it, the focus comes to Play, moves
// down to the shop and back, and choosing Play starts the mission.
TEST_F(MenuConsole, TheMenuPlaysWithTheKeysAloneAndWithAPadAlone) {
    struct Way {
        const char *down, *up, *choose;
        std::vector<std::string> first;  // before the first press
    };
    const Way ways[] = {
        {"Down", "Up", "Return", {}},
        {"Pad DPad Down", "Pad DPad Up", "Pad A", {R"({"cmd":"pad","connected":true})"}},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.choose);
        fs::remove_all(work);
        fs::create_directories(work);
        auto press = [](const char* key) {
            return std::vector<std::string>{J{{"cmd", "key"}, {"key", key}, {"down", true}}.dump(), R"({"cmd":"step","frames":1})",
                                            J{{"cmd", "key"}, {"key", key}, {"down", false}}.dump(), R"({"cmd":"step","frames":1})"};
        };
        const std::string focus = R"({"cmd":"ui_focus"})";
        std::vector<std::string> lines = w.first;
        lines.push_back(R"({"cmd":"step","frames":5})");
        std::vector<size_t> at;  // the focus answers' lines
        auto add = [&](std::vector<std::string> more) {
            lines.insert(lines.end(), more.begin(), more.end());
            lines.push_back(focus);
            at.push_back(lines.size() - 1);
        };
        add(press(w.down));    // shows the focus: the consent panel is in front
        add(press(w.choose));  // accepts
        add(press(w.down));
        add(press(w.up));
        add(press(w.choose));
        lines.push_back(R"({"cmd":"step","frames":200})");
        lines.push_back(R"({"cmd":"scene"})");
        const std::vector<J> a = run(lines);
        const char* expected[] = {"Canvas/GdprPopUp/Panel/AcceptBtn", "Canvas/PlayBtn", "Canvas/ShopBtn", "Canvas/PlayBtn"};
        for (size_t i = 0; i < std::size(expected); ++i) {
            EXPECT_EQ(a[at[i]]["focused"], expected[i]) << i;
            EXPECT_EQ(a[at[i]]["visible"], true) << i;
        }
        EXPECT_EQ(a[lines.size() - 1]["scene"], "Town Scene");
        EXPECT_EQ(a[at[4]]["resting"], false);
    }
}

}  // namespace
