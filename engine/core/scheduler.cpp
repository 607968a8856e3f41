#include "engine/core/scheduler.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "engine/core/clock.h"
#include "engine/core/log.h"

namespace engine {

namespace {
// Scaled time accumulates frame times in floating point; without a little slack a 0.2 s wait at
// 60 frames per second would sometimes take 13 frames instead of 12.
constexpr double kTimeSlack = 1e-6;
}  // namespace

void Routine::promise_type::unhandled_exception() {
    Log::error("a routine threw an exception; stopping");
    std::terminate();
}

bool Routine::SubAwaiter::await_suspend(Routine::Handle parent) {
    auto& p = parent.promise();
    if (!p.scheduler) return false;  // never started: nothing runs the sub-routine either
    RoutineHandle child = p.scheduler->startChild(std::move(sub), p.owner, p.routineId);
    if (!p.scheduler->isRunning(child)) return false;
    WaitAwaiter{WaitKind::Routine, 0, child}.await_suspend(parent);
    return true;
}

Scheduler::~Scheduler() { stopEverything(); }

RoutineHandle Scheduler::start(Routine r, Id owner) { return startChild(std::move(r), owner, 0); }

RoutineHandle Scheduler::startChild(Routine r, Id owner, uint64_t parent) {
    Routine::Handle h = r.release();
    if (!h) return {};
    uint64_t id = ++nextId_;
    auto& p = h.promise();
    p.scheduler = this;
    p.clock = &clock_;
    p.routineId = id;
    p.owner = owner;
    if (Entry* pe = parent ? findEntry(parent) : nullptr) pe->child = id;
    entries_.push_back(Entry{id, owner, h});
    Owned& o = *owned(owner, true);
    if (o.ids.size() >= 2 * o.live + 8)
        o.ids.erase(std::remove_if(o.ids.begin(), o.ids.end(), [&](uint64_t i) { return !findEntry(i); }), o.ids.end());
    o.ids.push_back(id);
    ++o.live;
    ++live_;
    ++passDepth_;
    step(entries_.size() - 1);
    --passDepth_;
    compactIfWorthIt();
    return RoutineHandle{id};
}

void Scheduler::step(size_t index) {
    entries_[index].running = true;
    Routine::Handle h = entries_[index].h;
    h.resume();
    // The vector may have grown while the routine ran: index again.
    Entry& e = entries_[index];
    e.running = false;
    if (!e.dead && !h.done() && h.promise().wait == WaitKind::EndOfFrame) endOfFrameDue_ = true;
    if (e.dead || h.done()) {
        if (!e.dead) retire(e);
        h.destroy();
        e.h = {};
    }
}

Scheduler::Owned* Scheduler::owned(Id owner, bool make) {
    // Routines mostly start and end in runs of one owner's: remember the last one looked up.
    if (lastOwned_ && lastOwner_ == owner) return lastOwned_;
    auto it = byOwner_.find(owner);
    if (it == byOwner_.end()) {
        if (!make) return nullptr;
        it = byOwner_.emplace(owner, Owned{}).first;
    }
    lastOwner_ = owner;
    lastOwned_ = &it->second;
    return lastOwned_;
}

void Scheduler::retire(Entry& e) {
    e.dead = true;
    --live_;
    ++dead_;
    Owned* o = owned(e.owner, false);
    if (o && --o->live == 0) {
        byOwner_.erase(e.owner);
        lastOwned_ = nullptr;
    }
}

Scheduler::Entry* Scheduler::findEntry(uint64_t id) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id, [](const Entry& e, uint64_t v) { return e.id < v; });
    if (it == entries_.end() || it->id != id || it->dead) return nullptr;
    return &*it;
}
const Scheduler::Entry* Scheduler::findEntry(uint64_t id) const {
    return const_cast<Scheduler*>(this)->findEntry(id);
}

bool Scheduler::isRunning(RoutineHandle h) const { return h && findEntry(h.id) != nullptr; }

void Scheduler::stop(RoutineHandle rh) {
    Entry* e = rh ? findEntry(rh.id) : nullptr;
    if (!e) return;
    retire(*e);
    const uint64_t child = e->child;
    if (!e->running) {
        // Not on the stack: free its frame now. (A running one is freed when it suspends.)
        Routine::Handle h = e->h;
        e->h = {};
        h.destroy();  // may stop others (a frame's locals): `e` is not used after this
    }
    // The sub-routine it awaits goes with it (and so on down).
    if (child) {
        ++passDepth_;
        stop(RoutineHandle{child});
        --passDepth_;
    }
    compactIfWorthIt();
}

void Scheduler::stopAll(Id owner) {
    Owned* o = owned(owner, false);
    if (!o) return;
    std::vector<uint64_t> ids = o->ids;  // stopping changes the list
    for (uint64_t id : ids) stop(RoutineHandle{id});
}

void Scheduler::stopEverything() {
    std::vector<uint64_t> ids;
    for (const Entry& e : entries_)
        if (!e.dead) ids.push_back(e.id);
    for (uint64_t id : ids) stop(RoutineHandle{id});
}

bool Scheduler::ready(const Entry& e, bool endOfFrame) const {
    const auto& p = e.h.promise();
    if (clock_.frameCount < p.minFrame) return false;
    switch (p.wait) {
        case WaitKind::EndOfFrame: return endOfFrame;
        case WaitKind::None:
        case WaitKind::Frame: return !endOfFrame;
        case WaitKind::Scaled: return !endOfFrame && clock_.time + kTimeSlack >= p.until;
        case WaitKind::Real: return !endOfFrame && clock_.realtimeSinceStartup + kTimeSlack >= p.until;
        case WaitKind::Routine: return !endOfFrame && !isRunning(p.waitFor);
    }
    return false;
}

void Scheduler::resumePass(bool endOfFrame) {
    ++passDepth_;
    size_t n = entries_.size();  // routines started during the pass wait for the next one
    for (size_t i = 0; i < n; ++i) {
        const Entry& e = entries_[i];
        if (e.dead || e.running || !ready(e, endOfFrame)) continue;
        step(i);
    }
    --passDepth_;
    if (passDepth_ == 0 && dead_ > 0) compact();
}

void Scheduler::resumeFrameWaits() { resumePass(false); }

void Scheduler::resumeEndOfFrame() {
    // Most frames nothing waits for the end of the frame: skip the second walk then.
    if (!endOfFrameDue_) return;
    endOfFrameDue_ = false;
    resumePass(true);
}

void Scheduler::compact() {
    size_t w = 0;
    for (size_t r = 0; r < entries_.size(); ++r)
        if (!entries_[r].dead) entries_[w++] = entries_[r];
    entries_.resize(w);
    dead_ = 0;
}

void Scheduler::compactIfWorthIt() {
    // Dead entries cost only their slot; dropping them one stop at a time would make stopping
    // n routines quadratic.
    if (passDepth_ == 0 && dead_ > 0 && dead_ >= live_) compact();
}

}  // namespace engine
