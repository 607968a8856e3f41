// The windowed driver with the console driving it, as in `towndefuse --console` with a window:
// console presses and the desktop's bound keys press UI elements side by side.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/data/reflect.h"
#include "engine/input/input.h"
#include "engine/runtime/console.h"
#include "engine/runtime/window_driver.h"
#include "tests/support/headless.h"

namespace engine {
namespace {

// Writes down which element heard which pointer event.
class PressLog : public Component {
public:
    std::vector<std::string> calls;
    void HeldDown() { calls.push_back("held down"); }
    void HeldUp() { calls.push_back("held up"); }
    void KeyedDown() { calls.push_back("keyed down"); }
    void KeyedUp() { calls.push_back("keyed up"); }
};

const char* kTwoButtons = R"({"objects": [
  {"name": "Log", "components": [{"type": "PressLog"}]},
  {"name": "HUD", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
    {"name": "Held", "components": [
      {"type": "RectTransform", "anchoredPosition": [-300, 0], "sizeDelta": [200, 100]}, {"type": "Image"},
      {"type": "PointerBindings",
       "pointerDown": [{"target": "Log", "component": "PressLog", "method": "HeldDown"}],
       "pointerUp": [{"target": "Log", "component": "PressLog", "method": "HeldUp"}]}]},
    {"name": "Keyed", "components": [
      {"type": "RectTransform", "anchoredPosition": [300, 0], "sizeDelta": [200, 100]}, {"type": "Image"},
      {"type": "PointerBindings",
       "pointerDown": [{"target": "Log", "component": "PressLog", "method": "KeyedDown"}],
       "pointerUp": [{"target": "Log", "component": "PressLog", "method": "KeyedUp"}]}]}
  ]}]})";

void pushKey(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&e);
}

void registerPressLog() {
    static const bool registered = [] {
        TypeRegistry::instance()
            .add<PressLog>("PressLog")
            .method("HeldDown", &PressLog::HeldDown)
            .method("HeldUp", &PressLog::HeldUp)
            .method("KeyedDown", &PressLog::KeyedDown)
            .method("KeyedUp", &PressLog::KeyedUp);
        return true;
    }();
    (void)registered;
}

// An element held by the console's press keeps its pointer while a bound key presses and lets
// go of another: each hears its own down and up, once.
TEST(WindowDriver, ConsolePressesAndBoundKeysUseApartPointers) {
    registerPressLog();
    test::HeadlessWorld h;
    LoadResult r = h.loadJson(kTwoButtons, "two-buttons.json");
    ASSERT_TRUE(r.ok) << r.message();
    Console console(h.world());
    bindKeyToElement("E", "HUD/Keyed");
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);  // real GL windows without a display

    const std::vector<std::string> script = {
        R"({"cmd": "press", "path": "HUD/Held"})", "key E down", R"({"cmd": "step", "frames": 2})",
        "key E up", R"({"cmd": "step", "frames": 2})", R"({"cmd": "release", "path": "HUD/Held"})",
        R"({"cmd": "step", "frames": 1})"};
    size_t next = 0;
    std::vector<std::string> failed;
    WindowOptions wo;
    wo.pump = [&] {
        if (next == script.size()) return false;
        const std::string& line = script[next++];
        if (line.rfind("key E", 0) == 0) pushKey(SDLK_e, line == "key E down");  // read before the next pump
        else if (console.handleLine(line).find("\"ok\":true") == std::string::npos) failed.push_back(line);
        return true;
    };
    const int status = runWindowed(h.world(), wo);
    ::unsetenv("SDL_VIDEODRIVER");
    clearKeyBindings();
    if (status == 2) GTEST_SKIP() << "no window here";
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(failed.empty()) << failed.front();
    EXPECT_EQ(h.find<PressLog>("Log")->calls,
              (std::vector<std::string>{"held down", "keyed down", "keyed up", "held up"}));
}

// A window's player starts on the mouse (a desktop); a pad's button bound to an element presses
// it as a key does, and the pad is then the input in use.
TEST(WindowDriver, APadButtonPressesItsBoundElementAndAWindowStartsOnTheMouse) {
    registerPressLog();
    test::HeadlessWorld h;
    LoadResult r = h.loadJson(kTwoButtons, "two-buttons.json");
    ASSERT_TRUE(r.ok) << r.message();
    bindKeyToElement("Pad X", "HUD/Keyed");
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Input& in = h.world().system<Input>();
    auto button = [](bool down) {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.button = SDL_CONTROLLER_BUTTON_X;
        e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    };
    int frame = 0;
    std::vector<InputDevice> devices;
    bool padKeySeen = false;
    WindowOptions wo;
    wo.pump = [&] {
        ++frame;
        if (frame == 2) button(true);
        if (frame == 5) button(false);
        h.world().step(1.f / 60);
        devices.push_back(in.lastDevice());
        padKeySeen = padKeySeen || in.getKey("Pad X");
        return frame < 8;
    };
    const int status = runWindowed(h.world(), wo);
    ::unsetenv("SDL_VIDEODRIVER");
    clearKeyBindings();
    if (status == 2) GTEST_SKIP() << "no window here";
    ASSERT_GE(devices.size(), 2u);
    EXPECT_EQ(devices.front(), InputDevice::Mouse);
    EXPECT_EQ(devices.back(), InputDevice::Pad);
    EXPECT_TRUE(padKeySeen);
    EXPECT_EQ(h.find<PressLog>("Log")->calls, (std::vector<std::string>{"keyed down", "keyed up"}));
}

}  // namespace
}  // namespace engine
