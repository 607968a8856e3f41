#pragma once
// A handler named in data: a method of a component on some object, resolved when it is called
// through the TypeRegistry's method list. In a file:
//   { "target": "GameUI", "component": "GameUI", "method": "DefuseBtn_OnPointerDown" }
//   { "target": "Panel", "component": "Controls", "method": "EnableButton", "args": [1, false] }
// `args` (optional) are fixed arguments; without them a one-argument method gets the event's
// own value (a slider's new value). A binding whose object, component or method is gone logs
// one line naming them and does nothing.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/data/reflect.h"

namespace engine {

struct HandlerBinding {
    Handle<GameObject> target;
    std::string component;  // registered type name
    std::string method;     // registered method name
    std::string args;       // fixed arguments as a JSON array text; empty: none

    // Runs the handler. `value` is passed to a one-argument method when `args` is empty.
    // False (logged) when it could not be called.
    bool invoke(std::optional<float> value = std::nullopt) const;
};

// Runs every binding in order.
void invokeAll(const std::vector<HandlerBinding>& bindings, std::optional<float> value = std::nullopt);

template <>
struct Codec<HandlerBinding> {
    static bool read(const Json& j, HandlerBinding& out, FieldContext& c);
    static void write(const HandlerBinding& v, Json& j);
};

}  // namespace engine
