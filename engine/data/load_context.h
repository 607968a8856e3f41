#pragma once
// Private to the data layer: the field contexts the loader and the clone read values through.
// Each names the file and the JSON pointer of a fault and collects every error (not just the
// first). Contexts live for one load; nothing here outlives the call that made it.
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/reflect.h"

namespace engine::detail {

// "<file>: <pointer>: <message>"; the whole document's pointer "" reads "(root)".
std::string located(const std::string& file, const std::string& pointer, const std::string& message);
// One JSON pointer token ("~" -> "~0", "/" -> "~1").
std::string pointerToken(std::string_view key);

// Reports errors and loads resources; object references are refused (override resolveObject).
class ErrorContext : public FieldContext {
public:
    explicit ErrorContext(std::vector<std::string>& errors) : errors_(errors) {}
    // Where the next values come from; both strings must outlive the reads.
    void at(const std::string& file, const std::string& pointer) {
        file_ = &file;
        base_ = &pointer;
        segments_.clear();
    }
    void error(const std::string& message) override;
    void push(std::string_view segment) override { segments_.push_back(pointerToken(segment)); }
    void pop() override {
        if (!segments_.empty()) segments_.pop_back();
    }
    void resolveObject(const std::string& path, std::function<std::string(GameObject*)> apply) override;
    std::shared_ptr<Resource> loadResource(std::type_index type, const std::string& path) override;
    size_t errorCount() const { return errors_.size(); }

protected:
    std::vector<std::string>& errors_;
    const std::string* file_ = nullptr;
    const std::string* base_ = nullptr;
    std::vector<std::string> segments_;
};

// Object paths of one file: a template's (root "." and paths below it) or a scene's (paths
// from its root objects). Filled while the file's objects are made.
struct Frame {
    const std::string* file = nullptr;
    GameObject* root = nullptr;                        // a template's root
    const std::vector<GameObject*>* sceneRoots = nullptr;  // a scene's roots (then root is unused)
    GameObject* resolve(std::string_view path) const;
};

// Resolves references in a frame, at once (the whole tree exists when values are read).
class FrameContext : public ErrorContext {
public:
    using ErrorContext::ErrorContext;
    void setFrame(const Frame& f) { frame_ = &f; }
    void resolveObject(const std::string& path, std::function<std::string(GameObject*)> apply) override;

private:
    const Frame* frame_ = nullptr;
};

}  // namespace engine::detail
