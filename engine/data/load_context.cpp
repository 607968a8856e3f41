/*
 * Words faults with their place in a JSON file and resolves the asset and object paths read from
 * it. at() sets the base pointer, push() and pop() track the position below it, and error() joins
 * both. The base context refuses object references, while FrameContext looks them up in the Frame
 * set on it.
 */
#include "engine/data/load_context.h"

#include <algorithm>

#include "engine/core/world.h"

namespace engine::detail {

std::string located(const std::string& file, const std::string& pointer, const std::string& message) {
    return file + ": " + (pointer.empty() ? std::string("(root)") : pointer) + ": " + message;
}

std::string pointerToken(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    // A single pass keeps the escapes from being escaped again: "a/b~c" becomes "a~1b~0c".
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

void ErrorContext::error(const std::string& message) {
    std::string p = base_ ? *base_ : std::string();
    // push() has already escaped the segments, so base "/pose" with segment "x" simply gives
    // "/pose/x".
    for (const auto& s : segments_) p += "/" + s;
    errors_.push_back(located(file_ ? *file_ : std::string("<data>"), p, message));
}

void ErrorContext::resolveObject(const std::string&, std::function<std::string(GameObject*)>) {
    error("an object reference is not allowed here");
}

std::shared_ptr<Resource> ErrorContext::loadResource(std::type_index type, const std::string& path) {
    std::string err;
    auto r = Resources::load(type, path, &err);
    if (r) return r;
    if (err.empty()) err = "missing asset '" + path + "'";
    // An asset that failed is reported at its first reference in this load; the later ones fail
    // the same way and add nothing new (the load has failed already).
    const std::string tail = ": " + err;
    // Stored errors end in ": " plus the reason, so comparing endings finds a repeat under another
    // pointer.
    const bool said = std::any_of(errors_.begin(), errors_.end(), [&](const std::string& e) {
        return e.size() >= tail.size() && e.compare(e.size() - tail.size(), tail.size(), tail) == 0;
    });
    if (!said) error(err);
    return r;
}

GameObject* Frame::resolve(std::string_view path) const {
    if (sceneRoots) {
        size_t slash = path.find('/');
        // "A/B/C" splits into "A" and "B/C"; without a slash the whole path is the root's name.
        std::string_view first = path.substr(0, slash);
        std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        for (GameObject* r : *sceneRoots)
            if (r->name() == first) {
                // The first root of that name decides: a later namesake is not tried when the rest
                // is not found.
                Transform* t = r->transform().find(rest);
                return t ? &t->gameObject() : nullptr;
            }
        return nullptr;
    }
    if (!root) return nullptr;
    // "." is the root; "A/B" and "./A/B" are below it (Transform::find skips "." segments).
    Transform* t = root->transform().find(path);
    return t ? &t->gameObject() : nullptr;
}

void FrameContext::resolveObject(const std::string& path, std::function<std::string(GameObject*)> apply) {
    if (path.empty()) {
        error("empty object path (write null for no object)");
        return;
    }
    GameObject* go = frame_ ? frame_->resolve(path) : nullptr;
    if (!go) {
        error("dangling reference: no object at path '" + path + "' in this file");
        return;
    }
    // `apply` returns the reason it refuses the object, or an empty text when it accepts it.
    std::string e = apply(go);
    if (!e.empty()) error(e);
}

}  // namespace engine::detail
