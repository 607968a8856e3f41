/*
 * Keeps one process-wide, ordered list of named hashing callbacks and runs them over a world to
 * give a digest with one hash per name. Two digests can then be compared name by name, or a digest
 * folded into a single number for printing. Register parts before the first digest, since a later
 * addition shows up as a difference from digests taken earlier.
 */
#include "engine/runtime/state_hash.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

// Built on first use, so the engine's own parts are in the list before any registration can add to
// it.
std::vector<std::pair<std::string, StatePart>>& parts() {
    static std::vector<std::pair<std::string, StatePart>> list = [] {
        std::vector<std::pair<std::string, StatePart>> l;
        l.emplace_back("clock", [](World& w, StateHasher& h) {
            const Clock& c = w.clock();
            h.add(c.frameCount);
            h.add(c.time);
            h.add(c.timeScale);
        });
        l.emplace_back("random", [](World&, StateHasher& h) {
            // The next draw of a copy stands for the whole state, which stays untouched.
            std::mt19937_64 copy = Random::engine();
            h.add(uint64_t(copy()));
        });
        l.emplace_back("positions", [](World& w, StateHasher& h) {
            w.visit([&](GameObject& g) {
                if (g.component<RectTransform>()) return true;
                h.add(std::string_view(g.name()));
                h.add(g.activeInHierarchy());
                h.add(g.transform().position());
                h.add(g.transform().rotation());
                return true;
            });
        });
        return l;
    }();
    return list;
}

}  // namespace

void registerStatePart(const std::string& name, StatePart part) {
    auto& l = parts();
    for (auto& [n, p] : l)
        if (n == name) {
            p = std::move(part);
            return;
        }
    l.emplace_back(name, std::move(part));
}

StateDigest digestState(World& w) {
    StateDigest d;
    for (const auto& [name, part] : parts()) {
        // A fresh hasher per part keeps a difference in one part from spreading into the hashes of
        // those after it.
        StateHasher h;
        part(w, h);
        d.parts.emplace_back(name, h.value());
    }
    return d;
}

uint64_t StateDigest::combined() const {
    StateHasher h;
    for (const auto& [name, value] : parts) {
        h.add(std::string_view(name));
        h.add(value);
    }
    return h.value();
}

std::vector<std::string> StateDigest::differences(const StateDigest& other) const {
    std::vector<std::string> out;
    auto find = [](const StateDigest& d, const std::string& name) -> const uint64_t* {
        for (const auto& [n, v] : d.parts)
            if (n == name) return &v;
        return nullptr;
    };
    for (const auto& [name, value] : parts) {
        const uint64_t* o = find(other, name);
        if (!o || *o != value) out.push_back(name);
    }
    // The first loop has reported changed parts and those `other` lacks; this one adds just the
    // names that `other` alone has.
    for (const auto& [name, value] : other.parts)
        if (!find(*this, name)) out.push_back(name);
    return out;
}

std::string hashText(uint64_t h) { return fmt::format("{:016x}", h); }

bool parseHashText(std::string_view text, uint64_t& out) {
    if (text.empty() || text.size() > 16) return false;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out, 16);
    // The whole text must be consumed: "12g" stops at the 'g' and fails, though `out` then already
    // holds 0x12, so callers must ignore it on false.
    return ec == std::errc() && p == text.data() + text.size();
}

}  // namespace engine
