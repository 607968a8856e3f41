#pragma once
// FadeOutDecals: a pooled bullet mark. When enabled it stays `markTime` seconds, fades over
// `fadeTime` and goes back to the pool. `parentObj` is the pooled object (the mark itself, or
// its parent); RescueDecals saves marks stuck in an object that is about to be destroyed.
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace game {

class FadeOutDecals : public engine::Component {
public:
    engine::Handle<engine::GameObject> parentObj;
    engine::Handle<engine::Transform> parentObjTransform;
    int objectPoolIndex = 0;
    float markTime = 10;
    float fadeTime = 1.5f;

    // Moves every mark under `root` (inactive ones too) to the pool, deactivated.
    static void RescueDecals(engine::GameObject& root);

protected:
    void onCreate() override;
    void onEnable() override;

private:
    engine::Routine FadeCo();
    float baseAlpha_ = 1;
};

void registerFadeOutDecalsTypes();

}  // namespace game
