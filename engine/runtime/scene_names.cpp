/*
 * Vets names before they become paths: one pass rejects forbidden characters, then a second walks
 * the segments between slashes.
 */
#include "engine/runtime/scene_names.h"

namespace engine {

bool isSafeRelativeName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    for (char ch : name)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == '\\' || ch == 0x7f) return false;
    size_t start = 0;
    // The bound is inclusive so that a trailing slash yields a last, empty segment: "a/" is
    // refused at start 2.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view seg = name.substr(start, end - start);
        if (seg.empty() || seg == "." || seg == "..") return false;
        start = end + 1;
    }
    return true;
}

bool isSafeSceneName(std::string_view name) { return name.size() <= 200 && isSafeRelativeName(name); }

}  // namespace engine
