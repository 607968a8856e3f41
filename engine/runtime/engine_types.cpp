/*
 * Fills the engine's registries at start-up by calling the registration function of one subsystem
 * after another, covering component types, the template loader and console commands. Console
 * commands are stored by name, so of two calls registering the same name the later one wins.
 */
#include "engine/runtime/engine_types.h"

#include "engine/anim/anim_types.h"
#include "engine/audio/audio_types.h"
#include "engine/data/loader.h"
#include "engine/data/object_fields.h"
#include "engine/nav/nav_types.h"
#include "engine/physics/physics_types.h"
#include "engine/platform/minimap.h"
#include "engine/render/render_types.h"
#include "engine/runtime/render_commands.h"
#include "engine/runtime/input_commands.h"
#include "engine/runtime/object_commands.h"
#include "engine/runtime/ui_commands.h"
#include "engine/ui/ui_types.h"

namespace engine {

// Each subsystem adds its own registration call here.
void registerEngineTypes() {
    // Later calls return at once, so nothing is registered twice.
    static bool done = false;
    if (done) return;
    done = true;
    registerTemplateLoader();
    registerObjectFields();
    registerPhysicsTypes();
    registerNavTypes();
    registerUiTypes();
    registerMinimapTypes();
    registerRenderTypes();
    registerRenderConsoleCommands();
    registerUiConsoleCommands();
    registerAudioTypes();
    registerAnimTypes();
    registerInputConsoleCommands();
    registerObjectConsoleCommands();
}

}  // namespace engine
