/*
 * Turns the JSON text of the bindings into a table indexed by action number and answers input
 * queries from it. Resources calls FromJson through the registered loader; FromJson gathers the
 * faults it meets before it decides, so callers get a whole table or null, never a partly filled
 * one. Held, Down, Axis and KeyLabel then index that table with the action and no range check, and
 * the first three ask the input about the stored names.
 */
#include "game/rules/input_bindings.h"

#include <strings.h>

#include <cctype>

#include "engine/core/file_read.h"
#include "engine/core/log.h"
#include "engine/data/json_access.h"
#include "engine/input/input.h"

namespace game {

namespace {

// A name's position is its action's number, so the order must follow the Action enum: "moveLeft"
// at 0 is Action::MoveLeft. FromJson uses the found position directly as the index into the table.
constexpr std::string_view kActionNames[] = {
    "moveLeft", "moveRight", "moveForward", "moveBack", "moveX", "moveY", "lookX", "lookY",
    "mouseLookX", "mouseLookY", "padX", "padY", "weaponCycle", "cameraZoom", "fire", "aim",
    "reload", "nextWeapon", "jump", "crouch", "sprint", "use", "thirdPerson", "defuse",
    "weapon1", "weapon2", "weapon3", "weapon4", "weapon5", "weapon6", "weapon7", "weapon8",
    "weapon9", "back", "confirm", "previous", "next"};
// This stops a missing or extra name, but two names in swapped order still compile and would bind
// keys to the wrong actions.
static_assert(std::size(kActionNames) == size_t(kActionCount), "a name for every action");

// The prefix matches in either case, and the size test asks for something after it: "Mouse 0" has
// 7 characters and passes, "mouse " has 6 and does not.
bool isMouseButton(const std::string& key) { return key.size() > 6 && strncasecmp(key.c_str(), "mouse ", 6) == 0; }

// Reads one list of names of an action; each must pass `known`.
void readNames(const engine::Json& binding, const char* list, const std::string& where, bool (*known)(std::string_view),
               const char* what, std::vector<std::string>& out, std::vector<std::string>& errors) {
    namespace json = engine::json;
    const engine::Json* names = json::member(binding, list);
    // An absent list is no fault: the action just gets no names of that sort.
    if (!names) return;
    if (!json::isArray(*names)) {
        errors.push_back(where + "/" + list + ": expected an array of " + what + " names");
        return;
    }
    // A bad entry is reported and skipped while the loop goes on, so one load can report several
    // mistakes. The index in the message counts from 0.
    for (size_t i = 0; i < json::size(*names); ++i) {
        const engine::Json& n = json::at(*names, i);
        const std::string at = where + "/" + list + "/" + std::to_string(i);
        if (!json::isString(n)) {
            errors.push_back(at + ": expected a " + what + " name (a string)");
        } else if (!known(json::asString(n))) {
            errors.push_back(at + ": '" + json::asString(n) + "' is no " + what + " name");
        } else {
            out.push_back(json::asString(n));
        }
    }
}

}  // namespace

std::string_view InputBindings::ActionName(Action a) {
    // Action::Count is the first value to fall outside the names and gives "?".
    return size_t(a) < std::size(kActionNames) ? kActionNames[size_t(a)] : std::string_view("?");
}

std::string InputBindings::KeyLabel(Action a, engine::InputKind kind) const {
    if (kind == engine::InputKind::Touch) return {};
    for (const std::string& key : Keys(a)) {
        const auto pad = engine::padButtonFromName(key);
        // Skips a key when exactly one of the two holds: a pad is asked for, or the key is a pad
        // button. The first key that gets past this decides the label, so the order in the file
        // matters.
        if ((kind == engine::InputKind::Pad) != pad.has_value()) continue;
        // substr throws when the name is shorter than four characters, so pad button names must
        // keep their four-character prefix.
        std::string label = pad ? std::string(engine::padButtonName(*pad).substr(4)) : key;  // "Pad Y" -> "Y"
        if (!pad && isMouseButton(key)) {
            static const char* const buttons[] = {"LEFT CLICK", "RIGHT CLICK", "MIDDLE CLICK"};
            // The last character picks the caption: "Mouse 1" gives 1, RIGHT CLICK. Anything
            // outside 0 to 2 falls through to the upper-cased key name.
            const int n = key.back() - '0';
            if (n >= 0 && n <= 2) return buttons[n];
        }
        // The cast matters because toupper is undefined for negative char values other than EOF.
        for (char& c : label) c = char(std::toupper(static_cast<unsigned char>(c)));
        return label;
    }
    return {};
}

std::shared_ptr<InputBindings> InputBindings::FromJson(std::string_view text, const std::string& fileName,
                                                       std::string* error) {
    namespace json = engine::json;
    std::vector<std::string> errors;
    auto table = std::make_shared<InputBindings>();
    engine::JsonBox box;
    json::ParseFault fault;
    if (!json::parse(text, box.get(), fault)) {
        errors.push_back(fault.describe(fileName));
    } else if (!json::isObject(box.get())) {
        errors.push_back(fileName + ": /: expected an object of actions");
    } else {
        for (const std::string& name : json::keys(box.get())) {
            const std::string where = fileName + ": /" + name;
            // The comparison is exact, so "Fire" does not find "fire". Ending at the size of the
            // list means not found.
            size_t a = 0;
            while (a < std::size(kActionNames) && kActionNames[a] != name) ++a;
            if (a == std::size(kActionNames)) {
                errors.push_back(where + ": no such action");
                continue;
            }
            // The pointer can be dereferenced unchecked because the name comes from this object's
            // own keys and has matched an action.
            const engine::Json& binding = *json::member(box.get(), name.c_str());
            if (!json::isObject(binding)) {
                errors.push_back(where + ": expected {\"keys\": [...], \"axes\": [...]}");
                continue;
            }
            // Without this check a slip such as "key" for "keys" would load and leave the action
            // silently unbound.
            for (const std::string& k : json::keys(binding))
                if (k != "keys" && k != "axes") errors.push_back(where + "/" + k + ": unknown field");
            Binding& b = table->actions[a];
            readNames(binding, "keys", where, engine::isKnownKeyName, "key", b.keys, errors);
            readNames(binding, "axes", where, engine::isKnownAxisName, "axis", b.axes, errors);
            // Runs after readNames so that each accepted key gets one flag at the same index. Held
            // and Down read both vectors with one index, so code that changes keys must change
            // mouseKeys with it.
            for (const std::string& k : b.keys) b.mouseKeys.push_back(isMouseButton(k));
        }
    }
    if (errors.empty()) return table;
    if (error) {
        error->clear();
        // The newline goes between faults, not after the last: "A" and "B" become "A\nB". This
        // relies on the clear above, as an empty string marks the first fault.
        for (const std::string& e : errors) *error += (error->empty() ? "" : "\n") + e;
    }
    return nullptr;
}

std::shared_ptr<InputBindings> InputBindings::Load() {
    std::string why;
    auto table = engine::Resources::load<InputBindings>(k_resourcePath, &why);
    // Only the latest failing folder is remembered, so failures in folder A, then B, then A again
    // are logged three times.
    static std::string reportedFor;  // the data folder whose failure was logged
    if (!table && reportedFor != engine::Resources::dataRoot()) {
        reportedFor = engine::Resources::dataRoot();
        engine::Log::error("input bindings: " + (why.empty() ? std::string("not loaded") : why) +
                           "; no key or axis works until they load");
    }
    return table;
}

bool InputBindings::Held(Action a, const engine::Input& in) const {
    const Binding& b = actions[size_t(a)];
    // A mouse button under a free mouse is passed over without ending the search: with "Mouse 0"
    // and "Left Ctrl" bound, Left Ctrl still counts.
    for (size_t i = 0; i < b.keys.size(); ++i)
        if ((!b.mouseKeys[i] || in.mouseCaptured()) && in.getKey(b.keys[i])) return true;
    return false;
}

// Each key is asked on its own, so pressing a second bound key while the first is held reports
// Down again.
bool InputBindings::Down(Action a, const engine::Input& in) const {
    const Binding& b = actions[size_t(a)];
    for (size_t i = 0; i < b.keys.size(); ++i)
        if ((!b.mouseKeys[i] || in.mouseCaptured()) && in.getKeyDown(b.keys[i])) return true;
    return false;
}

float InputBindings::Axis(Action a, const engine::Input& in) const {
    const std::vector<std::string>& axes = actions[size_t(a)].axes;
    // Adding to a sum that starts at +0 would turn -0 into +0, hence the separate path for one
    // axis.
    if (axes.size() == 1) return in.getAxis(axes[0]);  // as it reads: a zero keeps its sign
    // The sum is not clamped: two axes reading 0.8 give 1.6. An action without axes gives 0.
    float sum = 0;
    for (const std::string& axis : axes) sum += in.getAxis(axis);
    return sum;
}

void registerInputBindingsLoader() {
    engine::Resources::registerLoader<InputBindings>(engine::Resources::textFileLoader(
        ".json", engine::FileKind::DataFile, [](const std::string& text, const std::string& file, std::string& error) -> std::shared_ptr<engine::Resource> {
            return InputBindings::FromJson(text, file, &error);
        }));
}

}  // namespace game
