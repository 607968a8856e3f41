#include "engine/runtime/window_driver.h"

#include "engine/core/log.h"

namespace engine {

// Placeholder until the renderer lands: no window yet.
int runWindowed(World&, const WindowOptions&) {
    Log::error("this build has no window yet; run with --headless");
    return 2;
}

}  // namespace engine
