/*
 * Builds the application's paths from an override or the environment on each call, so a changed
 * override or variable takes effect at the next one. The override and the identifier share one
 * state object, and quitting is passed to the running world.
 */
#include "engine/platform/app_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

namespace {
constexpr const char* kFolderName = "towndefuse";
struct State {
    std::string identifier = "com.towndefuse.game";
    std::string dataPath;  // override; empty: the XDG default
};
// Built on first use, so it is ready even for code that runs during static initialisation.
State& state() {
    static State s;
    return s;
}

// An empty HOME counts as unset. The user database comes next, then the current folder as a last
// resort.
std::string homeDir() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return ".";
}
}  // namespace

const std::string& AppPaths::identifier() { return state().identifier; }
void AppPaths::setIdentifier(std::string id) { state().identifier = std::move(id); }

std::string AppPaths::persistentDataPath() {
    if (!state().dataPath.empty()) return state().dataPath;
    // The XDG rules ignore relative values.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base = xdg && xdg[0] == '/' ? std::string(xdg) : homeDir() + "/.local/share";
    return base + "/" + kFolderName;
}

void AppPaths::setPersistentDataPath(std::string dir) { state().dataPath = std::move(dir); }

std::string AppPaths::defaultPrefsFile() { return persistentDataPath() + "/prefs.json"; }

void AppPaths::quit(int code) {
    if (World* w = World::currentOrNull()) w->requestQuit(code);
    else Log::warning("quit asked with no running world");
}

}  // namespace engine
