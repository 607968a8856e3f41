/*
 * Registers the console command that creates an object from a template in the running world. The
 * handler checks the template path, resolves the optional parent, loads the template and only then
 * instantiates it, so a refused request leaves the scene as it was.
 */
#include "engine/runtime/object_commands.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/data/loader.h"
#include "engine/data/resources.h"
#include "engine/runtime/console.h"
#include "engine/runtime/scene_names.h"

namespace engine {

void registerObjectConsoleCommands() {
    // {"cmd":"instantiate","template":"Templates/UI/Popup","parent":"Canvas"}: the new object's
    // callbacks up to onEnable have run when the answer comes; its first frame is the next step.
    registerConsoleCommand("instantiate", [](World& w, const Json& req, Json& ans, std::string& error) {
        auto t = req.find("template");
        if (t == req.end() || !t->is_string()) {
            error = "missing field 'template' (a template path such as \"Templates/UI/Popup\")";
            return false;
        }
        const std::string path = t->get<std::string>();
        if (!isSafeRelativeName(path)) {
            error = fmt::format("template path '{}' must stay inside the data folder", path);
            return false;
        }
        Transform* parent = nullptr;
        // A missing or null parent leaves the pointer null, so the object is made without one. A
        // value that is not a string is handled like a path that finds nothing, with one message
        // for both.
        if (auto p = req.find("parent"); p != req.end() && !p->is_null()) {
            GameObject* go = p->is_string() ? w.findPath(p->get<std::string>()) : nullptr;
            if (!go) {
                error = "field 'parent' must be the path of an object";
                return false;
            }
            parent = &go->transform();
        }
        std::string why;
        auto tmpl = Resources::load<Template>(path, &why);
        if (!tmpl) {
            error = fmt::format("cannot load template '{}'{}", path, why.empty() ? "" : ": " + why);
            return false;
        }
        w.makeCurrent();
        GameObject& made = instantiate(*tmpl, parent);
        // Taken from the object just made, so a script can use it as the "path" of its next
        // request.
        ans["path"] = World::pathOf(made);
        return true;
    });
}

}  // namespace engine
