#pragma once
// A digest of the game's state in named parts, for replays: a replay compares the parts with
// the ones recorded, so a replay that goes another way says where it left the recording and
// which part of the state differs first.
//
// Parts are registered by name (registering a name again replaces it) and hashed in the order
// they were first registered. The engine's own parts: "clock" (frame count, scaled time, time
// scale), "random" (the state of the random source) and "positions" (every scene object's name,
// active state and world pose, in scene order; UI elements, which follow the screen, are left
// out). The game adds its own (hit points, ammunition, cash, the mission's state).
//
// A part reads the world and never changes it. Values are hashed bit for bit: a replay either
// reproduces a number exactly or it diverges.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class World;

// FNV-1a, 64 bits.
class StateHasher {
public:
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h_ = (h_ ^ b[i]) * 1099511628211ull;
    }
    template <class T> void add(const T& v) { bytes(&v, sizeof v); }  // plain values only
    void add(std::string_view s) {
        add(uint64_t(s.size()));
        bytes(s.data(), s.size());
    }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 1469598103934665603ull;
};

using StatePart = std::function<void(World&, StateHasher&)>;
void registerStatePart(const std::string& name, StatePart part);

struct StateDigest {
    std::vector<std::pair<std::string, uint64_t>> parts;  // in registration order
    // One hash of every part, as printed by replays.
    uint64_t combined() const;
    // The names of the parts whose hashes differ from `other`'s (a part either side lacks
    // counts as different).
    std::vector<std::string> differences(const StateDigest& other) const;
};

StateDigest digestState(World& w);

// A hash as replays print it: 16 hexadecimal digits.
std::string hashText(uint64_t h);
bool parseHashText(std::string_view text, uint64_t& out);

}  // namespace engine
