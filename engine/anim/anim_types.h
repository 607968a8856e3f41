#pragma once
// Registers Animator, LegacyAnimation and the AnimClip loader.
namespace engine {
void registerAnimTypes();
}
