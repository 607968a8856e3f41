#pragma once
// Recording a run's input and playing it back (the file: recording.h).
//
// The recorder hears every call a driver makes on the input (input.h) and on the UI's driven
// pointers: the window's events, the console's touches, keys and presses, a bot's fingers.
// Calls made while the world is stepping come from the game itself and are left out (a replay
// makes them again). Before each frame it notes the calls made since the last one and the
// frame's real time; after every hashEvery frames (at the frame's end) the state's digest
// (state_hash.h); finish() writes the final digest once the run is over.
//
// A replay starts the game as the recording did (seed, frame time, start scene, screen size and
// the preference store as they were, kept in memory so that the player's own file is never
// touched), then before each frame makes the recorded calls and steps the recorded frame time.
// At each recorded digest it compares the state: the first frame that differs is reported with
// the parts that differ. The drivers (app.cpp) run it headless, in a window or as a timedemo.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input_event.h"
#include "engine/runtime/recording.h"

namespace engine {

class InputRecorder : public System, public InputTap {
public:
    explicit InputRecorder(World& w);
    ~InputRecorder() override;

    // Writes the header and starts hearing the input. False with `error` when the file cannot
    // be written.
    bool start(const std::string& file, const RecordingHeader& header, std::string& error);
    // The last line, with the digest of the state as the run ends.
    void finish();

    void tapped(const InputEvent& e) override;
    void beginFrame(World& w) override;
    void endFrame(World& w) override;

private:
    World& world_;
    RecordingWriter writer_;
    int hashEvery_ = 0;
    std::vector<InputEvent> pending_;  // made since the last frame began
    std::vector<InputEvent> frameEvents_;
    float frameDt_ = 0;
    bool finished_ = false;
};

// Makes one recorded call: on the input, or on the UI's event system (laid out first, as the
// console lays it out before it presses).
void applyInputEvent(World& w, const InputEvent& e);

class Replay : public System {
public:
    // `hashOut`: where each digest's line goes ("frame N <hash>", every hashEvery frames), or null.
    Replay(World& w, Recording recording, std::ostream* hashOut);

    const Recording& recording() const { return rec_; }
    // Every recorded frame has been played.
    bool done() const { return next_ > rec_.frameCount(); }
    // Makes the next frame's recorded calls and returns the real seconds to step it by.
    float beginNext();
    // After the last frame: compares the final digest.
    void finish();

    void endFrame(World& w) override;

    struct Divergence {
        uint64_t frame = 0;
        std::vector<std::string> parts;
    };
    bool diverged() const { return !divergence_.parts.empty(); }
    const Divergence& divergence() const { return divergence_; }
    uint64_t framesPlayed() const { return next_ - 1; }
    const StateDigest& lastDigest() const { return last_; }
    // What a replay says at its end: how many frames, the final hash, and whether the state was
    // the recorded one throughout (else where and in which parts it went another way).
    std::string summary() const;

private:
    void compare(uint64_t frame, const StateDigest& recorded, const StateDigest& now);

    World& world_;
    Recording rec_;
    std::ostream* hashOut_;
    size_t cursor_ = 0;  // the next recorded frame line
    uint64_t next_ = 1;  // the next frame to play
    float dt_;
    StateDigest last_;
    bool finalChecked_ = false;
    bool finalKnown_ = false;
    Divergence divergence_;
};

// Frame times of a timedemo, and its report: frames, seconds, min/P50/P90/P99/max in ms, and
// the counts of slow (> 16.7 ms) and frozen (> 700 ms) frames.
struct FrameTimes {
    std::vector<double> ms;
    double seconds = 0;
    std::string report() const;
};

}  // namespace engine
