#include "engine/runtime/engine_types.h"

#include "engine/data/loader.h"

namespace engine {

// Each subsystem adds its own registration call here.
void registerEngineTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    registerTemplateLoader();
}

}  // namespace engine
