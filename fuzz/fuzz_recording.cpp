// Recordings (--replay, --timedemo): any bytes are a recording within its bounds or a fault that
// names the file and the line. A recording that reads is then played, its first frames, against
// a world without a scene: every recorded call reaches the input and the UI's pointers, the
// clock steps the recorded frame times, and digests compare, with nothing undefined on the way.
#include <cstdlib>
#include <string>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/runtime/recording.h"
#include "engine/runtime/replay.h"
#include "fuzz/support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    static const std::string file = fuzz::scratchFile("recording.jsonl");
    fuzz::writeFile(file, fuzz::text(data, size));

    engine::Recording rec;
    std::string error;
    if (!engine::readRecording(file, rec, error)) {
        if (error.rfind(file + ":", 0) != 0) std::abort();  // a fault names the file first
        return 0;
    }
    // What was read keeps the bounds the players of a recording rely on.
    const engine::RecordingHeader& h = rec.header;
    auto side = [](float v) { return v >= engine::kMinRecordedScreen && v <= engine::kMaxRecordedScreen; };
    if (!side(h.screen.x) || !side(h.screen.y) || !(h.frameTime > 0 && h.frameTime <= 1)) std::abort();
    if (rec.frameCount() > engine::kMaxRecordedFrames) std::abort();
    uint64_t last = 0;
    for (const engine::RecordedFrame& f : rec.frames) {
        if (f.frame <= last || f.frame > engine::kMaxRecordedFrames) std::abort();
        if (!(f.dt >= 0 && f.dt <= engine::Clock::kMaxRealDeltaTime)) std::abort();
        last = f.frame;
    }

    engine::World w;
    w.system<engine::Input>().setScreenSize(h.screen);
    auto r = std::make_unique<engine::Replay>(w, std::move(rec), nullptr);
    engine::Replay& replay = *r;
    w.addSystem(typeid(engine::Replay), std::move(r));
    for (int i = 0; i < 120 && !replay.done(); ++i) w.step(replay.beginNext());
    replay.finish();
    replay.summary();
    return 0;
}
