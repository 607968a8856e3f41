#include "engine/core/id.h"

#include <vector>

namespace engine {
namespace {
struct Slot {
    Entity* entity = nullptr;
    uint32_t generation = 1;
};
struct Table {
    std::vector<Slot> slots{Slot{}};  // slot 0 is never used, so index 0 stays "none"
    std::vector<uint32_t> free;
    size_t live = 0;
};
Table& table() {
    static Table t;
    return t;
}
}  // namespace

Id Registry::add(Entity* e) {
    Table& t = table();
    uint32_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        index = uint32_t(t.slots.size());
        t.slots.push_back(Slot{});
    }
    t.slots[index].entity = e;
    ++t.live;
    return Id{index, t.slots[index].generation};
}

void Registry::remove(Id id) {
    Table& t = table();
    if (!id || id.index >= t.slots.size()) return;
    Slot& s = t.slots[id.index];
    if (s.generation != id.generation) return;
    s.entity = nullptr;
    if (++s.generation == 0) s.generation = 1;  // wrap around, never to "none"
    t.free.push_back(id.index);
    --t.live;
}

Entity* Registry::resolve(Id id) {
    Table& t = table();
    if (!id || id.index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[id.index];
    return s.generation == id.generation ? s.entity : nullptr;
}

size_t Registry::liveCount() { return table().live; }

}  // namespace engine
