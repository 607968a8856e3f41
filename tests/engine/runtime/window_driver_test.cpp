// The windowed driver with the console driving it, as in `towndefuse --console` with a window:
// console presses and the desktop's bound keys press UI elements side by side.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/data/reflect.h"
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

// An element held by the console's press keeps its pointer while a bound key presses and lets
// go of another: each hears its own down and up, once.
TEST(WindowDriver, ConsolePressesAndBoundKeysUseApartPointers) {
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

}  // namespace
}  // namespace engine
