#include "engine/render/offscreen.h"

#include "engine/core/log.h"

namespace engine {

// Placeholder until the renderer lands.
bool attachOffscreenRenderer(World&, int, int) {
    Log::error("this build has no renderer yet");
    return false;
}
bool writeScreenshot(World&, const std::string&) {
    Log::error("this build has no renderer yet");
    return false;
}

}  // namespace engine
