#include "engine/core/scheduler.h"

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

Routine::promise_type::SubAwait Routine::promise_type::await_transform(Routine&& sub) {
    RoutineHandle child = scheduler ? scheduler->startChild(std::move(sub), owner, routineId) : RoutineHandle{};
    SubAwait a;
    a.kind = WaitKind::Routine;
    a.other = scheduler && scheduler->isRunning(child) ? child : RoutineHandle{};
    return a;
}

void WaitAwaiter::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.wait = kind;
    p.waitFor = other;
    const Clock* c = p.scheduler ? &p.scheduler->clock() : nullptr;
    uint64_t frame = c ? c->frameCount : 0;
    p.minFrame = kind == WaitKind::EndOfFrame ? frame : frame + 1;
    if (kind == WaitKind::Scaled) p.until = (c ? c->time : 0) + seconds;
    if (kind == WaitKind::Real) p.until = (c ? c->realtimeSinceStartup : 0) + seconds;
}

Scheduler::~Scheduler() { stopEverything(); }

RoutineHandle Scheduler::start(Routine r, Id owner) { return startChild(std::move(r), owner, 0); }

RoutineHandle Scheduler::startChild(Routine r, Id owner, uint64_t parent) {
    Routine::Handle h = r.release();
    if (!h) return {};
    uint64_t id = ++nextId_;
    auto& p = h.promise();
    p.scheduler = this;
    p.routineId = id;
    p.owner = owner;
    entries_.push_back(Entry{id, owner, parent, h});
    ++live_;
    ++passDepth_;
    step(entries_.size() - 1);
    --passDepth_;
    if (passDepth_ == 0 && needCompact_) compact();
    return RoutineHandle{id};
}

void Scheduler::step(size_t index) {
    entries_[index].running = true;
    Routine::Handle h = entries_[index].h;
    h.resume();
    // The vector may have grown while the routine ran: index again.
    Entry& e = entries_[index];
    e.running = false;
    if (e.dead || h.done()) {
        if (!e.dead) --live_;
        e.dead = true;
        h.destroy();
        e.h = {};
        needCompact_ = true;
    }
}

Scheduler::Entry* Scheduler::findEntry(uint64_t id) {
    for (size_t i = entries_.size(); i-- > 0;)
        if (entries_[i].id == id) return entries_[i].dead ? nullptr : &entries_[i];
    return nullptr;
}
const Scheduler::Entry* Scheduler::findEntry(uint64_t id) const {
    return const_cast<Scheduler*>(this)->findEntry(id);
}

bool Scheduler::isRunning(RoutineHandle h) const { return h && findEntry(h.id) != nullptr; }

void Scheduler::stop(RoutineHandle rh) {
    Entry* e = rh ? findEntry(rh.id) : nullptr;
    if (!e) return;
    e->dead = true;
    --live_;
    needCompact_ = true;
    if (!e->running) {
        // Not on the stack: free its frame now. (A running one is freed when it suspends.)
        Routine::Handle h = e->h;
        e->h = {};
        h.destroy();
    }
    // Its sub-routines go with it (they were started after it, so they come later).
    std::vector<uint64_t> children;
    for (const Entry& c : entries_)
        if (!c.dead && c.parent == rh.id) children.push_back(c.id);
    ++passDepth_;
    for (uint64_t c : children) stop(RoutineHandle{c});
    --passDepth_;
    if (passDepth_ == 0) compact();
}

void Scheduler::stopAll(Id owner) {
    std::vector<uint64_t> ids;
    for (const Entry& e : entries_)
        if (!e.dead && e.owner == owner) ids.push_back(e.id);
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
    if (passDepth_ == 0 && needCompact_) compact();
}

void Scheduler::resumeFrameWaits() { resumePass(false); }
void Scheduler::resumeEndOfFrame() { resumePass(true); }

void Scheduler::compact() {
    size_t w = 0;
    for (size_t r = 0; r < entries_.size(); ++r)
        if (!entries_[r].dead) entries_[w++] = entries_[r];
    entries_.resize(w);
    needCompact_ = false;
}

}  // namespace engine
