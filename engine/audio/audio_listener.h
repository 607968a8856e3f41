#pragma once
// The ears of the scene, usually on the main camera: its world pose places the mixer's listener
// each frame. With several enabled listeners the one enabled last is used; with none the
// listener stays where the last one was (the origin at first).
//
// The global listener volume (setVolume/volume) scales every source except those that set
// ignoreListenerVolume. It belongs to the running world's audio system, not to a listener
// object, so it holds with no listener in the scene and across scene changes.
#include "engine/core/component.h"

namespace engine {

class AudioListener : public Component {
public:
    static void setVolume(float v);  // clamped to [0, 1]
    static float volume();

    // The same value, as a field of the component (data files and the console).
    float globalVolume() const { return volume(); }
    void setGlobalVolume(float v) { setVolume(v); }

protected:
    void onEnable() override;
    void onDisable() override;
};

}  // namespace engine
