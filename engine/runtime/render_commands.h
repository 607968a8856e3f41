#pragma once
// Console commands of the renderer: `screenshot` {file} writes the last drawn frame as PNG into
// the application's persistent data folder. `file` must be a plain file name (no folders, no
// "..", no leading dot), so a console script cannot write elsewhere. Called by
// registerEngineTypes.
namespace engine {
void registerRenderConsoleCommands();
}
