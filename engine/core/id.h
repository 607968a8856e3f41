#pragma once
// Ids for scene objects and components. An id is {index, generation}; zero generation means
// "none". The registry maps a live id to its entity and answers null for a stale one, so a stored
// id can never reach freed memory.
#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

struct Id {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0: no entity
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(Id a, Id b) = default;
};

class Entity;

// Process-wide table of live entities. Single-threaded, like the whole frame loop.
class Registry {
public:
    static Id add(Entity* e);
    static void remove(Id id);
    // Null when the id is empty or stale. Inline: every handle use and tick pass asks.
    static Entity* resolve(Id id) {
        if (id.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[id.index];
        return s.generation == id.generation ? s.entity : nullptr;  // generations are never 0
    }
    static size_t liveCount();

private:
    struct Slot {
        Entity* entity = nullptr;
        uint32_t generation = 1;
    };
    // Constant-initialised (empty) before any code runs; slot 0 is added with the first entity
    // and never used, so index 0 stays "none".
    static inline std::vector<Slot> slots_;
    static inline std::vector<uint32_t> free_;
    static inline size_t live_ = 0;
};

// Base of everything a handle can name: scene objects and components.
class Entity {
public:
    Entity() : id_(Registry::add(this)) {}
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;
    virtual ~Entity() { Registry::remove(id_); }
    Id id() const { return id_; }

private:
    Id id_;
};

// An id's hash in a word of type W: the generation in the high half and the index in the low
// half of 64 bits; a narrower word (32-bit targets such as wasm32) folds the halves together
// instead of losing the generation.
template <class W>
constexpr W hashId(Id id) {
    uint64_t k = (uint64_t(id.generation) << 32) ^ id.index;
    if constexpr (sizeof(W) < sizeof(uint64_t)) k ^= k >> 32;
    return W(k);
}
}  // namespace engine

template <>
struct std::hash<engine::Id> {
    size_t operator()(engine::Id id) const noexcept { return engine::hashId<size_t>(id); }
};
