/*
 * Captures the calls made on the input frame by frame, and makes them again in the same frames.
 * While recording, tapped calls collect in a pending list, beginFrame hands that list and the real
 * time to the frame about to run, and endFrame writes them, with a state digest when one is due.
 * While replaying, beginNext makes a frame's calls before the step and endFrame checks its digest
 * after it; both look at the same recorded line, and endFrame alone moves on. Each side needs its
 * finish() after the last frame for the final digest. The timedemo report stands apart and only
 * sums up a list of frame times.
 */
#include "engine/runtime/replay.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_layout.h"

namespace engine {

// ---------------------------------------------------------------- recording

InputRecorder::InputRecorder(World& w) : world_(w) {}

// Takes the tap back so that the input never calls a destroyed recorder. A tap that someone else
// has set since is left in place.
InputRecorder::~InputRecorder() {
    if (Input* in = world_.findSystem<Input>(); in && in->tap() == this) in->setTap(nullptr);
}

bool InputRecorder::start(const std::string& file, const RecordingHeader& header, std::string& error) {
    // The tap is set only once the file is open, so a failed start leaves the input as it was.
    if (!writer_.open(file, header, error)) return false;
    hashEvery_ = header.hashEvery;
    world_.system<Input>().setTap(this);
    return true;
}

void InputRecorder::tapped(const InputEvent& e) {
    if (finished_ || world_.walking()) return;  // the game's own doing: a replay does it again
    pending_.push_back(e);
}

void InputRecorder::beginFrame(World& w) {
    frameEvents_ = std::move(pending_);
    // A moved-from vector is valid but not promised to be empty, so it is cleared before the next
    // calls are added.
    pending_.clear();
    frameDt_ = w.clock().unscaledDeltaTime;
}

void InputRecorder::endFrame(World& w) {
    if (finished_) return;
    const uint64_t n = w.clock().frameCount;
    // With hashEvery 60, frames 60, 120 and so on carry a digest; with 0 the recording has only
    // the final one.
    if (hashEvery_ > 0 && n % uint64_t(hashEvery_) == 0) {
        const StateDigest d = digestState(w);
        writer_.frame(n, frameDt_, frameEvents_, &d);
    } else {
        writer_.frame(n, frameDt_, frameEvents_, nullptr);
    }
    frameEvents_.clear();
}

void InputRecorder::finish() {
    if (finished_) return;
    // Set before the end line is written: from here on tapped() and endFrame() add nothing, and a
    // second finish() returns at once.
    finished_ = true;
    writer_.end(world_.clock().frameCount, digestState(world_));
    if (Input* in = world_.findSystem<Input>(); in && in->tap() == this) in->setTap(nullptr);
}

// ---------------------------------------------------------------- replaying

void applyInputEvent(World& w, const InputEvent& e) {
    using K = InputEvent::Kind;
    Input& in = w.system<Input>();
    switch (e.kind) {
        case K::Touch: in.queueTouch(e.id, e.phase, e.position); break;
        case K::Key: in.queueKey(e.name, e.on); break;
        case K::Axis: in.setAxis(e.name, e.value); break;
        case K::AxisDelta: in.queueAxisDelta(e.name, e.value); break;
        case K::MousePosition: in.setMousePosition(e.position); break;
        // The position field holds the size here, just as Device below reads its InputDevice from
        // the id field.
        case K::ScreenSize: in.setScreenSize(e.position); break;
        case K::ReleaseAll: in.releaseAll(); break;
        case K::Focus: in.setFocused(e.on); break;
        case K::CaptureMouse: in.captureMouse(); break;
        case K::ReleaseMouse: in.releaseMouse(); break;
        case K::Pad: in.setPadConnected(e.on); break;
        case K::GyroPresent: in.setGyroPresent(e.on); break;
        case K::Gyro: in.setGyroRate(e.rate); break;
        case K::Device: in.setActiveInput(InputDevice(e.id)); break;
        case K::PointerDown:
        case K::PointerMove:
        case K::PointerUp: {
            layoutUi(w);
            EventSystem& es = w.system<EventSystem>();
            if (e.kind == K::PointerDown) es.pointerDown(e.id, e.position);
            else if (e.kind == K::PointerMove) es.pointerMove(e.id, e.position);
            else es.pointerUp(e.id, e.position);
            break;
        }
    }
}

// The frame time is read from rec_, as the parameter has been moved from by then. This relies on
// rec_ being declared before dt_.
Replay::Replay(World& w, Recording recording, std::ostream* hashOut)
    : world_(w), rec_(std::move(recording)), hashOut_(hashOut), dt_(rec_.header.frameTime) {}

// A frame without a line of its own makes no calls and keeps the last frame time: with lines for
// frames 1 and 4, frames 2 and 3 step by frame 1's time. The cursor stays put, since endFrame
// still needs this line for its digest.
float Replay::beginNext() {
    if (cursor_ < rec_.frames.size() && rec_.frames[cursor_].frame == next_) {
        const RecordedFrame& f = rec_.frames[cursor_];
        dt_ = f.dt;
        for (const InputEvent& e : f.events) applyInputEvent(world_, e);
    }
    return dt_;
}

void Replay::endFrame(World& w) {
    if (done()) return;
    const uint64_t n = next_;
    const RecordedFrame* line = cursor_ < rec_.frames.size() && rec_.frames[cursor_].frame == n ? &rec_.frames[cursor_] : nullptr;
    const int every = rec_.header.hashEvery;
    const bool printed = hashOut_ && every > 0 && n % uint64_t(every) == 0;
    // The state is hashed only when there is something to compare or print, and once when both are
    // due.
    if ((line && line->digest) || printed) {
        last_ = digestState(w);
        if (line && line->digest) compare(n, *line->digest, last_);
        if (printed) *hashOut_ << fmt::format("frame {} {}\n", n, hashText(last_.combined())) << std::flush;
    }
    // The cursor moves only past a line that was used, while the frame number moves every time;
    // that keeps the two in step across frames without a line.
    if (line) ++cursor_;
    ++next_;
}

void Replay::finish() {
    if (finalChecked_) return;
    finalChecked_ = true;
    // Taken even when the recording has no final digest, because summary() prints last_ as the
    // final hash.
    last_ = digestState(world_);
    if (rec_.endDigest) {
        finalKnown_ = true;
        compare(framesPlayed(), *rec_.endDigest, last_);
    }
}

void Replay::compare(uint64_t frame, const StateDigest& recorded, const StateDigest& now) {
    if (diverged()) return;  // the first difference explains the rest
    std::vector<std::string> parts = now.differences(recorded);
    if (parts.empty()) return;
    divergence_.frame = frame;
    // A non-empty list of parts is what diverged() tests, so storing it also marks the replay as
    // diverged.
    divergence_.parts = std::move(parts);
}

std::string Replay::summary() const {
    std::string s = fmt::format("replay: {} frames, final hash {}", framesPlayed(), hashText(last_.combined()));
    if (diverged()) {
        std::string parts;
        for (const std::string& p : divergence_.parts) parts += (parts.empty() ? "" : ", ") + p;
        s += fmt::format(": diverges from the recording at frame {} ({} differ{})", divergence_.frame, parts,
                         divergence_.parts.size() == 1 ? "s" : "");
    } else if (finalKnown_) {
        s += ": the same state as the recording throughout";
    } else {
        s += ": the same state as the recording at every digest (the recording has no final one: it was cut short)";
    }
    return s;
}

// ---------------------------------------------------------------- timedemo

std::string FrameTimes::report() const {
    // Sorted as a copy, so that ms keeps the order in which the frames ran.
    std::vector<double> v = ms;
    std::sort(v.begin(), v.end());
    auto pct = [&](double p) {
        if (v.empty()) return 0.0;
        // Nearest rank: the smallest time that p % of the frames do not exceed.
        size_t rank = size_t(std::ceil(p / 100.0 * double(v.size())));
        // With 5 frames P50 gives ceil(2.5) = 3, the third smallest, and P99 gives ceil(4.95) = 5,
        // the largest. The clamp keeps the index inside the list.
        return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
    };
    // The limit is 1000/60, about 16.67 ms, not the rounded figure in the text. A frozen frame
    // counts as slow too.
    const auto slow = std::count_if(v.begin(), v.end(), [](double t) { return t > 1000.0 / 60.0; });
    const auto frozen = std::count_if(v.begin(), v.end(), [](double t) { return t > 700.0; });
    return fmt::format(
        "timedemo: {} frames in {:.2f} s ({:.1f} frames a second)\n"
        "frame time (ms): min {:.2f}  P50 {:.2f}  P90 {:.2f}  P99 {:.2f}  max {:.2f}\n"
        "slow frames (> 16.7 ms): {}  frozen frames (> 700 ms): {}\n",
        v.size(), seconds, seconds > 0 ? double(v.size()) / seconds : 0.0, v.empty() ? 0.0 : v.front(), pct(50),
        pct(90), pct(99), v.empty() ? 0.0 : v.back(), slow, frozen);
}

}  // namespace engine
