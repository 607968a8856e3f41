#pragma once
// RemoveBody: removes a dead body after `bodyStayTime` seconds: the body sinks into the ground
// over `sinkTime` and is destroyed. Enabling the component starts the timer; it is authored
// disabled on templates whose owner decides (CharacterDamage enables or disables it).
#include "engine/core/component.h"

namespace game {

class RemoveBody : public engine::Component {
public:
    float bodyStayTime = 15;
    float sinkTime = 2;
    float sinkDepth = 1;

    // Enables the timer with a stay time.
    void StartRemoval(float stayTime);

protected:
    void onEnable() override;

private:
    engine::Routine RemoveCo();
};

void registerRemoveBodyTypes();

}  // namespace game
