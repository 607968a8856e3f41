// The scene router, the loading screen and the screens driven through the automation console,
// as a script or a bot drives them: from "MainMenu" to the shop and back with no loading screen,
// a mission with one advert and the loading screen, a popup made and filled, a pause by Escape
// and by a lost focus.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/runtime/console.h"
#include "tests/scenario/shell_scene.h"

using J = nlohmann::json;

namespace {

// Sends JSON lines straight to a console inside the test process, over a freshly started game at
// the main menu. ask() returns whatever answer comes, ok() also demands success, and the other
// helpers build on ok(). Commands act at once, but game time and scene switches move only with a
// step command, so a test can look at the state between a request and its effect.
class ShellConsole : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(s.loaded); }
    J ask(const std::string& line) {
        J j = J::parse(console.handleLine(line), nullptr, false);
        EXPECT_TRUE(j.is_object()) << line;
        return j;
    }
    // An answer without an "ok" field counts as a failure. The answer is returned so that the
    // caller can read its other fields.
    J ok(const std::string& line) {
        J j = ask(line);
        EXPECT_EQ(j.value("ok", false), true) << line << " -> " << j.dump();
        return j;
    }
    std::string scene() { return ok(R"({"cmd":"scene"})")["scene"]; }
    size_t loadingScreens() { return ok(R"({"cmd":"find","name":"LoadingScreen"})")["paths"].size(); }
    int interstitials() { return ok(R"({"cmd":"ads"})")["interstitials"]; }
    // The pieces are pasted into the line unescaped, and `args` must already be the text of a JSON
    // array, such as "[true]".
    void call(const std::string& path, const std::string& component, const std::string& method,
              const std::string& args = "[]") {
        ok(R"({"cmd":"call","path":")" + path + R"(","component":")" + component + R"(","method":")" + method +
           R"(","args":)" + args + "}");
    }

    scenario::ShellScene s;
    // Declared after `s` because members are built in order and the console needs the world to
    // exist.
    engine::Console console{s.world()};
};

TEST_F(ShellConsole, ShopAndBackShowNoLoadingScreenAndAMissionDoes) {
    call("LevelLoader", "LevelLoader", "GoToWeaponSelection");
    // Asked before the step, while the switch is still pending: a loading screen would already
    // show here, as it does for the mission below.
    EXPECT_EQ(loadingScreens(), 0u);
    ok(R"({"cmd":"step","frames":1})");
    EXPECT_EQ(scene(), "WeaponSelection");
    call("Canvas", "WeaponSelection", "BackBtn_OnClick");  // the shop's back button
    EXPECT_EQ(loadingScreens(), 0u);
    ok(R"({"cmd":"step","frames":1})");
    EXPECT_EQ(scene(), "MainMenu");
    EXPECT_EQ(interstitials(), 0);

    call("LevelLoader", "LevelLoader", "StartGame", "[true]");
    // The advert and the loading screen both appear within the call, before the menu is left; the
    // count stays at 1 once the mission has loaded.
    EXPECT_EQ(interstitials(), 1);
    EXPECT_EQ(loadingScreens(), 1u);
    ok(R"({"cmd":"step","frames":1})");
    EXPECT_EQ(scene(), "Town Scene");
    EXPECT_EQ(loadingScreens(), 0u) << "it went with the menu";
    EXPECT_EQ(interstitials(), 1);
}

TEST_F(ShellConsole, APopupMadeAndFilledAndBadTemplatesRefused) {
    J made = ok(R"({"cmd":"instantiate","template":"Templates/UI/Popup"})");
    EXPECT_EQ(made["path"], "Popup");
    call("Popup", "PopupHandler", "SetHeading", R"(["Exit?"])");
    call("Popup", "PopupHandler", "HidePopup");
    // Hiding leaves the object in place, so it can be shown again with its heading kept.
    EXPECT_EQ(ok(R"({"cmd":"get","path":"Popup","component":"PopupHandler","field":"isVisible"})")["value"], false);
    call("Popup", "PopupHandler", "ShowPopup");
    EXPECT_EQ(ok(R"({"cmd":"get","path":"Popup","component":"PopupHandler","field":"isVisible"})")["value"], true);
    EXPECT_EQ(ok(R"({"cmd":"get","path":"Popup/Panel/Heading","component":"Text","field":"text"})")["value"], "Exit?");
    ok(R"({"cmd":"click","path":"Popup/Panel/CloseBtn"})");  // no action on it: nothing happens
    EXPECT_EQ(ok(R"({"cmd":"find","name":"Popup"})")["paths"].size(), 1u);

    // In turn: no template named, a path leading out of the templates, an unknown template, and an
    // unknown parent.
    for (const char* bad : {R"({"cmd":"instantiate"})", R"({"cmd":"instantiate","template":"../Scenes/MainMenu"})",
                            R"({"cmd":"instantiate","template":"Templates/UI/NoSuchThing"})",
                            R"({"cmd":"instantiate","template":"Templates/UI/Popup","parent":"Nowhere"})"}) {
        J j = ask(bad);
        // The default is true here, the reverse of ok(), so an answer that does not say it failed
        // is not taken for a refusal.
        EXPECT_EQ(j.value("ok", true), false) << bad;
        EXPECT_FALSE(j.value("error", std::string()).empty()) << bad;
    }
}

TEST_F(ShellConsole, EscapeAndALostFocusPauseTheMission) {
    // Set before the mission starts, so that the first-time briefing does not come up and stop the
    // clock itself.
    ok(R"({"cmd":"prefs_set","key":"StartPopupShown","value":1,"type":"int"})");
    call("LevelLoader", "LevelLoader", "StartGame", "[false]");
    ok(R"({"cmd":"step","seconds":2.1})");  // the mission's start-up, behind its loading screen
    // Press and release each get a frame of their own, so the game sees the key go down before it
    // comes up.
    ok(R"({"cmd":"key","key":"Escape","down":true})");
    ok(R"({"cmd":"step","frames":1})");
    ok(R"({"cmd":"key","key":"Escape","down":false})");
    ok(R"({"cmd":"step","frames":1})");
    EXPECT_EQ(ok(R"({"cmd":"scene"})")["timeScale"], 0.0);
    EXPECT_EQ(ok(R"({"cmd":"get","path":"PauseScreen","component":"GameObject","field":"activeSelf"})")["value"], true);
    ok(R"({"cmd":"click","path":"PauseScreen/Panel/ResumeBtn"})");
    // Time must run again first, or the zero after the lost focus could be left over from the
    // Escape pause.
    EXPECT_EQ(ok(R"({"cmd":"scene"})")["timeScale"], 1.0);
    ok(R"({"cmd":"focus","focused":false})");
    ok(R"({"cmd":"step","frames":1})");
    EXPECT_EQ(ok(R"({"cmd":"scene"})")["timeScale"], 0.0);
}

}  // namespace
