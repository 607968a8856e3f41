/*
 * Hands out entity ids from reusable slots; raising a slot's generation on removal makes the older
 * ids for it stale.
 */
#include "engine/core/id.h"

namespace engine {

Id Registry::add(Entity* e) {
    if (slots_.empty()) slots_.push_back(Slot{});  // slot 0 is never used
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = uint32_t(slots_.size());
        slots_.push_back(Slot{});
    }
    slots_[index].entity = e;
    ++live_;
    return Id{index, slots_[index].generation};
}

void Registry::remove(Id id) {
    if (!id || id.index >= slots_.size()) return;
    Slot& s = slots_[id.index];
    // A second remove of the same id stops here, so the slot cannot enter the free list twice.
    if (s.generation != id.generation) return;
    s.entity = nullptr;
    if (++s.generation == 0) s.generation = 1;  // wrap around, never to "none"
    free_.push_back(id.index);
    --live_;
}

size_t Registry::liveCount() { return live_; }

}  // namespace engine
