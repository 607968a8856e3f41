#pragma once
// Console commands of the UI and advertising layers: click, press, release, ads, ads_set.
// Called once by registerEngineTypes.
namespace engine {
void registerUiConsoleCommands();
}
