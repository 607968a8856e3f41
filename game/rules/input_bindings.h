#pragma once
// The one table of which keys and axes drive each action (rules.h): data/Data/Input/Bindings.json,
// loaded once and shared by everyone who reads input.
//
//   { "fire": {"keys": ["Mouse 0", "Left Ctrl"]},
//     "moveX": {"axes": ["Joystick Move X"]}, ... }
//
// Every name is checked as the table loads, against the names the input knows (the SDL
// driver's keys, "Mouse 0".."Mouse 2", "Joystick " and a controller button; the axes of
// engine/input/input.h): an unknown action, key or axis is an error that names the file and
// the action, e.g. "data/Data/Input/Bindings.json: /fire/keys/1: 'Left Ctlr' is no key name",
// and the table does not load. An action the file leaves out has no keys.
//
// Code reads input through the table, never by a name: bindings->Held(Action::Fire, input).
// A mouse button counts only while the mouse is captured: with a free mouse a click belongs to
// the UI's pointer.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/resources.h"
#include "game/rules/rules.h"

namespace engine {
class Input;
enum class InputKind;
}

namespace game {

class InputBindings : public engine::Resource {
public:
    static constexpr const char* k_resourcePath = "Data/Input/Bindings";

    struct Binding {
        std::vector<std::string> keys;
        std::vector<std::string> axes;
        std::vector<bool> mouseKeys;  // per key: a mouse button
    };
    std::array<Binding, kActionCount> actions;

    // The shared table; null when it cannot be loaded (the reason logged once per data folder).
    static std::shared_ptr<InputBindings> Load();
    // Parses a table's text. Null with `error` set (one line per fault) when it is bad; `fileName`
    // names the file in the messages.
    static std::shared_ptr<InputBindings> FromJson(std::string_view text, const std::string& fileName,
                                                   std::string* error);
    // The action's name in the file ("fire", "moveX").
    static std::string_view ActionName(Action a);

    bool Held(Action a, const engine::Input& in) const;  // one of its keys is held
    bool Down(Action a, const engine::Input& in) const;  // one of its keys went down this frame
    float Axis(Action a, const engine::Input& in) const;  // the sum of its axes
    const std::vector<std::string>& Keys(Action a) const { return actions[size_t(a)].keys; }
    // The key a player of `kind` is told to press for the action, as the HUD and briefing write
    // it: the first keyboard or mouse key for MouseKeyboard ("E", "LEFT CLICK"), the first pad
    // button for Pad ("Y" for "Pad Y"), upper case; empty when it has none (and for Touch).
    std::string KeyLabel(Action a, engine::InputKind kind) const;
};

// Registers the Resources loader for InputBindings (reads <data>/<path>.json).
void registerInputBindingsLoader();

}  // namespace game
