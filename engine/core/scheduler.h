#pragma once
// Runs the routines of one world. Owned by World; components reach it through their helpers.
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
        uint64_t parent;  // the routine awaiting this one as its sub-routine, or 0
        Routine::Handle h;
        bool running = false;
        bool dead = false;
    };
    bool ready(const Entry& e, bool endOfFrame) const;
    void step(size_t index);
    void resumePass(bool endOfFrame);
    void compact();
    Entry* findEntry(uint64_t id);
    const Entry* findEntry(uint64_t id) const;

    const Clock& clock_;
    std::vector<Entry> entries_;  // in start order
    uint64_t nextId_ = 0;
    size_t live_ = 0;
    int passDepth_ = 0;
    bool needCompact_ = false;
};

}  // namespace engine
