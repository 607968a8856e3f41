#pragma once
// PropDamage: a prop of another subsystem (an explosive barrel) that takes plain damage from
// the player's shots, NPC fire and mine blasts. Combat reaches it through this interface, so
// it needs no header of that subsystem and a misspelt call fails to compile.
namespace game {

class PropDamage {
public:
    virtual void ApplyDamage(float damage) = 0;

protected:
    ~PropDamage() = default;
};

}  // namespace game
