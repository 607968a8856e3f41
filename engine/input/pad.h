#pragma once
// A game controller ("pad") by name: one scheme for every pad, after the standard layout that
// SDL's game controller database maps pads onto (a face of four buttons: A at the bottom, B on
// the right, X on the left, Y at the top; two sticks, a direction pad, two shoulders, two
// triggers).
//
// Buttons are keys of the input (getKey, getKeyDown, the console's `key`):
//   "Pad A", "Pad B", "Pad X", "Pad Y", "Pad Back", "Pad Guide", "Pad Start",
//   "Pad Left Stick", "Pad Right Stick" (a stick pressed in), "Pad Left Shoulder",
//   "Pad Right Shoulder", "Pad DPad Up", "Pad DPad Down", "Pad DPad Left", "Pad DPad Right",
//   "Pad Misc", "Pad Paddle 1" .. "Pad Paddle 4", "Pad Touchpad", and the triggers as buttons,
//   "Pad Left Trigger" and "Pad Right Trigger" (held while pulled past half way).
// Axes (getAxis, the console's `pad`):
//   "Pad Left X", "Pad Left Y", "Pad Right X", "Pad Right Y": -1..1, right and up positive;
//   "Pad Left Trigger", "Pad Right Trigger": 0 (released) .. 1 (pulled fully).
// Names compare case-insensitively. The older names stay valid: the key "Joystick " followed by
// SDL's own button name ("Joystick a", "Joystick x", "Joystick dpup") is the same key as its
// "Pad" name, and the axes "Joystick Move X/Y", "Joystick Look X/Y", "Joystick Left Trigger",
// "Joystick Right Trigger" follow the pad's sticks and triggers (padAxisAlias), "Xbox Dpad X/Y"
// its direction pad (input.h).
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

enum class PadButton : uint8_t {
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DPadUp, DPadDown, DPadLeft, DPadRight, Misc, Paddle1, Paddle2, Paddle3, Paddle4, Touchpad,
    LeftTrigger, RightTrigger,
};
inline constexpr int kPadButtonCount = int(PadButton::RightTrigger) + 1;

enum class PadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };
inline constexpr int kPadAxisCount = int(PadAxis::RightTrigger) + 1;

// "Pad A" and so on, as above.
std::string_view padButtonName(PadButton b);
// The name in lower case, as the input keeps its keys ("pad a").
std::string_view padButtonKey(PadButton b);
// A button's name in any case, or its older "Joystick <SDL name>" form; nothing for other names.
std::optional<PadButton> padButtonFromName(std::string_view name);

std::string_view padAxisName(PadAxis a);   // "Pad Left X"
std::string_view padAxisKey(PadAxis a);    // "pad left x"
// The older axis that follows this one ("joystick move x" for Pad Left X), in lower case.
std::string_view padAxisAlias(PadAxis a);
std::optional<PadAxis> padAxisFromName(std::string_view name);
inline bool isPadTrigger(PadAxis a) { return a == PadAxis::LeftTrigger || a == PadAxis::RightTrigger; }

}  // namespace engine
