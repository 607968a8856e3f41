#pragma once
// A recording of a run: everything needed to play it again exactly, and digests to check that
// it did. Written by the input recorder (replay.h) while the game runs, read back by --replay
// and --timedemo.
//
// The file is JSON lines. The first line is the header:
//   {"format": "towndefuse-recording", "version": 1, "game": "<the game's version>",
//    "build": "native" | "web", "data": "<fingerprint of the data folder>", "seed": S,
//    "frameTime": T, "scene": "MainMenu", "screen": [W, H], "hashEvery": N,
//    "prefs": {<the preference store at the start, as in its file>}}
// Then one line for each frame that had input, a new frame time or a digest:
//   {"f": 12, "dt": 0.0166667, "e": [<events>], "hash": {"clock": "<16 hex digits>", ...}}
// "f" counts the frames from 1; "dt" (the frame's real seconds) is written when it changed
// (it starts as the header's frameTime); "e" holds the input calls made before the frame, in
// order; "hash" the state's digest after it (every hashEvery frames). A frame without a line had
// no input and the last frame time. The last line closes the run with its final digest:
//   {"end": F, "hash": {...}}
// A recording cut short (the process killed) lacks it and still plays up to its last line.
//
// Bounds, each checked where it is read (a value beyond one is refused with the file and line):
// the screen 16 to 16384 pixels a side, as --width and --height; frame numbers ("f", "end") up to
// kMaxRecordedFrames; a frame's "dt" from 0 to Clock::kMaxRealDeltaTime seconds.
//
// Events, one array each: ["touch", id, "began"|"moved"|"ended"|"canceled", x, y],
// ["key", name, down], ["axis", name, value], ["delta", name, value], ["mouse", x, y],
// ["screen", w, h], ["releaseAll"], ["focus", focused], ["capture"], ["release"],
// ["down"|"move"|"up", pointer id, x, y] (a driven UI pointer), ["pad", connected],
// ["gyroPresent", present], ["gyro", x, y, z] (degrees a second, the screen's axes),
// ["device", "touch"|"mouse"|"keyboard"|"pad"] (the input a driver guessed in use). Pixels count
// from the bottom left. Pads' buttons are keys and their sticks axes, by the names of pad.h.
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/input_event.h"
#include "engine/platform/prefs_store.h"
#include "engine/runtime/state_hash.h"

namespace engine {

// The kind of build that runs: "native" (a desktop program) or "web" (the browser's
// WebAssembly). The two play the same input differently (their maths libraries round apart),
// so a replay on the other kind is expected to leave the recorded state.
const char* thisBuild();

inline constexpr float kMinRecordedScreen = 16, kMaxRecordedScreen = 16384;  // pixels a side
inline constexpr uint64_t kMaxRecordedFrames = 10'000'000;  // about 46 hours at 60 frames a second

struct RecordingHeader {
    std::string game;         // the version of the game that made it
    std::string build = "native";  // the kind of build that made it (recordings without one were native)
    std::string data;         // dataFingerprint of its data folder
    uint64_t seed = 1;
    float frameTime = 1.f / 60.f;
    std::string scene = "MainMenu";
    Vec2 screen{1280.f, 720.f};
    int hashEvery = 60;
    std::vector<PrefsStore::Entry> prefs;
};

struct RecordedFrame {
    uint64_t frame = 0;
    float dt = 0;  // the frame's real seconds (always set when read)
    std::vector<InputEvent> events;
    std::optional<StateDigest> digest;
};

struct Recording {
    RecordingHeader header;
    std::vector<RecordedFrame> frames;  // ascending by frame; only the frames that had a line
    std::optional<uint64_t> endFrame;
    std::optional<StateDigest> endDigest;

    // The number of frames the run had (its end, else its last line).
    uint64_t frameCount() const;
};

// Reads a recording; false with `error` naming the file, the line and the fault.
bool readRecording(const std::string& file, Recording& out, std::string& error);

// Writes a recording line by line, each flushed as it is written.
class RecordingWriter {
public:
    bool open(const std::string& file, const RecordingHeader& header, std::string& error);
    bool isOpen() const { return out_.is_open(); }
    // A frame's line; frames with nothing to say write nothing.
    void frame(uint64_t frame, float dt, const std::vector<InputEvent>& events, const StateDigest* digest);
    void end(uint64_t frame, const StateDigest& digest);

private:
    void line(const std::string& text);
    std::ofstream out_;
    float lastDt_ = 0;
};

// A fingerprint of the data a run reads (every JSON file under `root`, by relative path and
// content): replays made with other data are expected to diverge.
std::string dataFingerprint(const std::string& root);

}  // namespace engine
