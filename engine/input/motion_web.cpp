// The page's turn rates (web/page.js sums its devicemotion events into Module.tdMotion) into the
// input, once a frame, while the game wants them.
#include <emscripten.h>

#include "engine/input/input.h"
#include "engine/input/motion.h"

namespace engine {

void pollWebMotion(Input& in) {
    static int wantedSaid = -1, presentSaid = -1;
    static bool rateGiven = false;
    const bool wanted = in.gyroWanted();
    if (int(wanted) != wantedSaid) {
        // The page asks the player (where a browser wants it) only once the game wants rates.
        EM_ASM({ Module.tdMotionWanted = !!$0; }, wanted);
        wantedSaid = int(wanted);
        if (!wanted && rateGiven) in.setGyroRate(Vec3(0.f));  // no stale turn once off
        rateGiven = false;
    }
    const int present = EM_ASM_INT({
        var m = Module.tdMotion;
        return m && m.present ? 1 : 0;
    });
    if (present != presentSaid) {
        in.setGyroPresent(present == 1);
        presentSaid = present;
    }
    if (!wanted) return;
    float mean[4] = {};  // x, y, z in the device's axes, and the screen's turn
    const int samples = EM_ASM_INT(
        {
            var m = Module.tdMotion;
            if (!m || !m.n) return 0;
            var at = $0 >> 2;
            HEAPF32[at] = m.x / m.n;
            HEAPF32[at + 1] = m.y / m.n;
            HEAPF32[at + 2] = m.z / m.n;
            HEAPF32[at + 3] = m.angle;
            var n = m.n;
            m.x = m.y = m.z = m.n = 0;
            return n;
        },
        mean);
    if (samples <= 0) return;
    in.setGyroRate(deviceRateToScreen({mean[0], mean[1], mean[2]}, int(mean[3])));
    rateGiven = true;
}

}  // namespace engine
