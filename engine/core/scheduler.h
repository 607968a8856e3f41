#pragma once
// Runs the routines of one world. Owned by World; components reach it through their helpers.
// Starting, stopping and finding a routine cost O(log n) or less, so tearing down a scene of
// many components with routines stays linear.
#include <unordered_map>
#include <vector>

#include "engine/core/routine.h"

namespace engine {

struct Clock;

class Scheduler {
public:
    explicit Scheduler(const Clock& clock) : clock_(clock) {}
    ~Scheduler();

    // Takes ownership of `r`, runs it to its first suspension, returns its handle (empty if it
    // finished within that first step or if `r` is empty).
    RoutineHandle start(Routine r, Id owner);
    // As start, for a sub-routine awaited by `parent`: it stops when its parent stops.
    RoutineHandle startChild(Routine r, Id owner, uint64_t parent);
    // Stops the routine and the sub-routines it awaits.
    void stop(RoutineHandle h);
    void stopAll(Id owner);
    void stopEverything();
    bool isRunning(RoutineHandle h) const;
    size_t count() const { return live_; }
    const Clock& clock() const { return clock_; }

    // Resume passes, called by the frame loop.
    void resumeFrameWaits();  // frame, scaled, real and routine waits
    void resumeEndOfFrame();

private:
    struct Entry {
        uint64_t id;
        Id owner;
        Routine::Handle h;
        uint64_t child = 0;  // the sub-routine it awaits (one at a time), or 0
        bool running = false;
        bool dead = false;
    };
    bool ready(const Entry& e, bool endOfFrame) const;
    void step(size_t index);
    void resumePass(bool endOfFrame);
    // Marks a live entry dead (its frame is freed by the caller).
    void retire(Entry& e);
    // Drops dead entries: at the end of a pass, or outside passes once they are half of all.
    void compact();
    void compactIfWorthIt();
    Entry* findEntry(uint64_t id);
    const Entry* findEntry(uint64_t id) const;

    const Clock& clock_;
    std::vector<Entry> entries_;  // in start order, so by ascending id
    // The routines of each owner that has live ones: their ids (some may have ended since; the
    // list is pruned as it grows) and how many are live.
    struct Owned {
        std::vector<uint64_t> ids;
        size_t live = 0;
    };
    std::unordered_map<Id, Owned> byOwner_;  // elements keep their address until erased
    Owned* owned(Id owner, bool make);        // null when it has none and !make
    Id lastOwner_;
    Owned* lastOwned_ = nullptr;
    uint64_t nextId_ = 0;
    size_t live_ = 0;
    size_t dead_ = 0;  // dead entries not yet compacted away
    int passDepth_ = 0;
    bool endOfFrameDue_ = false;  // a routine suspended waiting for the end of a frame
};

}  // namespace engine
