#pragma once
// Ids for scene objects and components. An id is {index, generation}; zero generation means
// "none". The registry maps a live id to its entity and answers null for a stale one, so a stored
// id can never reach freed memory.
#include <cstdint>
#include <functional>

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
    static Entity* resolve(Id id);  // null when the id is empty or stale
    static size_t liveCount();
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

}  // namespace engine

template <>
struct std::hash<engine::Id> {
    size_t operator()(engine::Id id) const noexcept {
        return (size_t(id.generation) << 32) ^ id.index;
    }
};
