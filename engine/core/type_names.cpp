/*
 * Maps a type to the short name shown for it. A lookup returns the registered name, or else
 * demangles the C++ one, cuts it after the last "::" and stores it, so that work runs once per
 * type.
 */
#include "engine/core/type_names.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <unordered_map>

namespace engine {
namespace {
std::unordered_map<std::type_index, std::string>& names() {
    static std::unordered_map<std::type_index, std::string> m;
    return m;
}
}  // namespace

void setTypeName(std::type_index t, std::string name) { names()[t] = std::move(name); }

std::string_view typeNameOf(std::type_index t) {
    auto& m = names();
    auto it = m.find(t);
    if (it != m.end()) return it->second;
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> dem(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status), std::free);
    std::string full = status == 0 && dem ? dem.get() : t.name();
    // "game::ui::Panel" becomes "Panel".
    auto pos = full.rfind("::");
    std::string shortName = pos == std::string::npos ? full : full.substr(pos + 2);
    return m.emplace(t, shortName).first->second;
}

}  // namespace engine
