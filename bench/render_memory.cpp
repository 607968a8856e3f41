// Memory of a long offscreen run: the training range drawn headless (as `--headless
// --screenshot` does) for 10,000 frames; resident memory after 10,000 frames over the memory
// after 100, measured in the same run. Goal: at most 1.10 (the driver's queue stays bounded).
//
//   bench_render_memory [frames [width height]]     defaults: 10000 640 360
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <unistd.h>

#include "engine/core/world.h"
#include "engine/data/loader.h"
#include "engine/data/resources.h"
#include "engine/platform/prefs_store.h"
#include "engine/render/offscreen.h"
#include "engine/render/renderer.h"
#include "engine/runtime/engine_types.h"
#include "game/game_types.h"

using namespace engine;

namespace {
double residentMb() {
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    if (!(in >> pages >> resident)) return 0;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}
}  // namespace

int main(int argc, char** argv) {
    const long frames = argc > 1 ? std::atol(argv[1]) : 10000;
    const int width = argc > 3 ? std::atoi(argv[2]) : 640, height = argc > 3 ? std::atoi(argv[3]) : 360;
    if (frames < 200 || width < 1 || height < 1) {
        std::fprintf(stderr, "usage: %s [frames >= 200 [width height]]\n", argv[0]);
        return 2;
    }
    registerEngineTypes();
    game::registerGameTypes();
    PrefsStore::instance().openInMemory();
    Resources::setDataRoot(TD_SOURCE_DIR "/data");
    World w;
    installSceneLoader(w);
    if (!w.loadSceneNow("Training") || !attachOffscreenRenderer(w, width, height)) {
        std::fprintf(stderr, "the training scene or the offscreen renderer is not available here\n");
        return 1;
    }
    w.findSystem<Renderer>()->setRedrawAlways(true);  // every frame goes to the driver
    double at100 = 0;
    for (long i = 1; i <= frames; ++i) {
        w.step(1.f / 60.f);
        if (i == 100) at100 = residentMb();
        if (i % 1000 == 0) std::printf("frame %6ld  %8.1f MB\n", i, residentMb());
    }
    const double atEnd = residentMb();
    std::printf("\nresident memory after 100 frames %.1f MB, after %ld frames %.1f MB\n", at100, frames, atEnd);
    std::printf("%-58s %8.2f %7s%.2f %s\n", "memory after the run / after 100 frames (same run)", atEnd / at100, "<= ",
                1.10, atEnd / at100 <= 1.10 ? "ok" : "OVER");
    return 0;
}
