/*
 * Turns a type and a resource path into a shared asset, by way of the loader function registered
 * for that type. One State, built on first use, holds the data root, the loaders and the results,
 * good and bad. A load looks in the cache, then among the remembered failures, and only then runs
 * a loader. Loaders should be registered before the first load of their type, as a failure for
 * want of one is remembered too.
 */
#include "engine/data/resources.h"

#include <cstdlib>

#include "engine/core/file_read.h"

namespace engine {
namespace {
struct State {
    std::string root;
    std::unordered_map<std::type_index, Resources::Loader> loaders;
    std::unordered_map<std::string, std::shared_ptr<Resource>> cache;
    // Loads that failed, with why: a damaged file is read and reported once, not at every
    // reference to it (a material named by hundreds of renderers).
    std::unordered_map<std::string, std::string> failed;
    State() {
        const char* env = std::getenv("TD_DATA");
        root = env && *env ? env : "data";
    }
};
State& state() {
    static State s;
    return s;
}
}  // namespace

// Both maps go because their keys hold type and path but not the root; the loaders stay, as load
// hands them the current root with each call.
void Resources::setDataRoot(std::string dir) {
    state().root = std::move(dir);
    state().cache.clear();
    state().failed.clear();
}
const std::string& Resources::dataRoot() { return state().root; }

void Resources::registerLoader(std::type_index type, Loader loader) { state().loaders[type] = std::move(loader); }

Resources::Loader Resources::textFileLoader(std::string suffix, FileKind kind, TextParser parse) {
    return [suffix = std::move(suffix), kind, parse = std::move(parse)](const std::string&, const std::string& fileBase,
                                                                        std::string& error) -> std::shared_ptr<Resource> {
        const std::string file = fileBase + suffix;
        std::string text, why;
        if (FileRead got = readRegularFile(file, kind, text, why); got != FileRead::Ok) {
            error = file + ": " + (got == FileRead::Missing ? std::string("cannot be read") : why);
            return nullptr;
        }
        return parse(text, file, error);
    };
}

std::shared_ptr<Resource> Resources::load(std::type_index type, const std::string& path, std::string* error) {
    State& s = state();
    std::string err;
    // The type is part of the key, so one path loaded as two types makes two entries.
    std::string key = std::string(type.name()) + ":" + path;
    auto it = s.cache.find(key);
    if (it != s.cache.end()) return it->second;
    if (auto f = s.failed.find(key); f != s.failed.end()) {
        if (error) *error = f->second;
        return nullptr;
    }
    // Two dots in a row are refused anywhere, in "a..b" as in "a/../b". The empty test comes first
    // because front() needs a character.
    if (path.empty() || path.find("..") != std::string::npos || path.front() == '/') {
        err = "bad resource path '" + path + "'";
    } else if (auto l = s.loaders.find(type); l == s.loaders.end()) {
        err = "no loader for this kind of asset ('" + path + "')";
    } else if (auto r = l->second(path, s.root + "/" + path, err)) {
        r->path_ = path;
        s.cache[key] = r;
        return r;
    } else if (err.empty()) {
        // A loader that returns null without a reason is taken to mean a missing asset.
        err = "missing asset '" + path + "'";
    }
    s.failed[key] = err;
    if (error) *error = err;
    return nullptr;
}

void Resources::add(std::type_index type, const std::string& path, std::shared_ptr<Resource> r) {
    if (!r) return;
    r->path_ = path;
    const std::string key = std::string(type.name()) + ":" + path;
    state().failed.erase(key);
    state().cache[key] = std::move(r);
}

void Resources::clearCache() {
    state().cache.clear();
    state().failed.clear();
}

}  // namespace engine
