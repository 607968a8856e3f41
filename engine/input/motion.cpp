#include "engine/input/motion.h"

namespace engine {

Vec3 deviceRateToScreen(Vec3 r, int screenAngle) {
    // A screen turned a quarter counter-clockwise has the device's right as its up and the
    // device's up as its left: the rates turn with the axes, about z.
    switch (((screenAngle % 360) + 360) % 360) {
        case 90: return {-r.y, r.x, r.z};
        case 180: return {-r.x, -r.y, r.z};
        case 270: return {r.y, -r.x, r.z};
        default: return r;
    }
}

}  // namespace engine
