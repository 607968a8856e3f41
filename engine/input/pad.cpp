/*
 * Translates between pad buttons or axes and their names through two constant tables, where the
 * enum value is the row number. Going from value to name is a plain index; going from name to
 * value is a linear search that ignores ASCII case and gives nullopt when nothing matches. The
 * returned views point at string literals, so they stay valid for the whole run.
 */
#include "engine/input/pad.h"

#include <array>

namespace engine {

namespace {

// `key` and `sdl` must be written in lower case, because the comparison folds only the caller's
// text; a capital here would never match.
struct ButtonNames {
    std::string_view name, key, sdl;  // sdl: SDL's own name, the older "Joystick <sdl>" key
};
// In the order of PadButton. The triggers have no SDL button name.
constexpr std::array<ButtonNames, kPadButtonCount> kButtons{{
    {"Pad A", "pad a", "a"},
    {"Pad B", "pad b", "b"},
    {"Pad X", "pad x", "x"},
    {"Pad Y", "pad y", "y"},
    {"Pad Back", "pad back", "back"},
    {"Pad Guide", "pad guide", "guide"},
    {"Pad Start", "pad start", "start"},
    {"Pad Left Stick", "pad left stick", "leftstick"},
    {"Pad Right Stick", "pad right stick", "rightstick"},
    {"Pad Left Shoulder", "pad left shoulder", "leftshoulder"},
    {"Pad Right Shoulder", "pad right shoulder", "rightshoulder"},
    {"Pad DPad Up", "pad dpad up", "dpup"},
    {"Pad DPad Down", "pad dpad down", "dpdown"},
    {"Pad DPad Left", "pad dpad left", "dpleft"},
    {"Pad DPad Right", "pad dpad right", "dpright"},
    {"Pad Misc", "pad misc", "misc1"},
    {"Pad Paddle 1", "pad paddle 1", "paddle1"},
    {"Pad Paddle 2", "pad paddle 2", "paddle2"},
    {"Pad Paddle 3", "pad paddle 3", "paddle3"},
    {"Pad Paddle 4", "pad paddle 4", "paddle4"},
    {"Pad Touchpad", "pad touchpad", "touchpad"},
    {"Pad Left Trigger", "pad left trigger", ""},
    {"Pad Right Trigger", "pad right trigger", ""},
}};

struct AxisNames {
    std::string_view name, key, alias;
};
// Rows follow the order of PadAxis, since the row number is cast to the enum. A missing row would
// still compile and leave empty names at the end.
constexpr std::array<AxisNames, kPadAxisCount> kAxes{{
    {"Pad Left X", "pad left x", "joystick move x"},
    {"Pad Left Y", "pad left y", "joystick move y"},
    {"Pad Right X", "pad right x", "joystick look x"},
    {"Pad Right Y", "pad right y", "joystick look y"},
    {"Pad Left Trigger", "pad left trigger", "joystick left trigger"},
    {"Pad Right Trigger", "pad right trigger", "joystick right trigger"},
}};

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// `s` equals the lower-case `key`, ignoring the case of `s`.
bool sameLower(std::string_view s, std::string_view key) {
    // Equal lengths also keep key[i] in range below.
    if (s.size() != key.size()) return false;
    for (size_t i = 0; i < s.size(); ++i)
        if (lower(s[i]) != key[i]) return false;
    return true;
}

}  // namespace

// The index is unchecked: `b` must be a real button, not the count.
std::string_view padButtonName(PadButton b) { return kButtons[size_t(b)].name; }
std::string_view padButtonKey(PadButton b) { return kButtons[size_t(b)].key; }

std::optional<PadButton> padButtonFromName(std::string_view name) {
    constexpr std::string_view older = "joystick ";
    // "Joystick dpup" leaves "dpup" and finds the button of "Pad DPad Up". An axis alias such as
    // "Joystick Move X" also enters here, matches no row and gives nullopt.
    if (name.size() > older.size() && sameLower(name.substr(0, older.size()), older)) {
        const std::string_view sdl = name.substr(older.size());
        for (size_t i = 0; i < kButtons.size(); ++i)
            if (!kButtons[i].sdl.empty() && sameLower(sdl, kButtons[i].sdl)) return PadButton(i);
        return std::nullopt;
    }
    if (name.size() < 4 || !sameLower(name.substr(0, 4), "pad ")) return std::nullopt;
    for (size_t i = 0; i < kButtons.size(); ++i)
        if (sameLower(name, kButtons[i].key)) return PadButton(i);
    return std::nullopt;
}

std::string_view padAxisName(PadAxis a) { return kAxes[size_t(a)].name; }
std::string_view padAxisKey(PadAxis a) { return kAxes[size_t(a)].key; }
std::string_view padAxisAlias(PadAxis a) { return kAxes[size_t(a)].alias; }

// Aliases are not searched, so "Joystick Move X" gives nullopt. "Pad Left Trigger" is found both
// here and among the buttons.
std::optional<PadAxis> padAxisFromName(std::string_view name) {
    for (size_t i = 0; i < kAxes.size(); ++i)
        if (sameLower(name, kAxes[i].key)) return PadAxis(i);
    return std::nullopt;
}

}  // namespace engine
