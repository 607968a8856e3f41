#pragma once
// One hit, as every damage receiver takes it, and the one rule of which receivers of a hit
// object take it. The player's shots, NPC fire and blasts all hand their hits to routeDamage;
// its table (damage.cpp) says, for each source and layer, who takes the hit and in what order.
//
//   DamageInfo hit{damage, direction, cameraPosition, &transform(), DamageKind::PlayerShot};
//   if (routeDamage(hitObject, hit)) player->UpdateHitTime();
//
// Receivers live with what they hurt (the player, the NPC and its body parts, props,
// explosives); each says which role it plays, so this layer needs none of their code.
#include <cstdint>

#include "engine/core/math.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {

// Where a hit comes from: each source has its own row in the routing table.
enum class DamageKind : uint8_t {
    PlayerShot,   // one pellet of the player's weapon
    NpcShot,      // an NPC's shot
    NpcMelee,     // an NPC's melee blow (a blocking weapon may stop it)
    MineBlast,    // a mine going off
    BarrelBlast,  // an explosive object going off: a barrel, the bomb's charge
};

struct DamageInfo {
    float amount = 0;
    engine::Vec3 direction{0.f};  // the way the hit travels; zero when it has none (NPC fire, blasts)
    engine::Vec3 origin{0.f};     // where it comes from: the player's view, the NPC, the blast's centre
    // The shooter: the player's weapon or the NPC's attack. None for blasts. Valid for the call only.
    engine::Transform* attacker = nullptr;
    DamageKind kind = DamageKind::PlayerShot;

    bool byPlayer() const { return kind == DamageKind::PlayerShot; }
    bool isExplosion() const { return kind == DamageKind::MineBlast || kind == DamageKind::BarrelBlast; }
    bool isMelee() const { return kind == DamageKind::NpcMelee; }
};

// The roles a receiver plays on a hit object.
enum class Receiver : uint8_t {
    Player,      // the player's body (FPSPlayer)
    PlayerLean,  // the player's peeking head (LeanColliderDamage)
    Npc,         // an NPC's hit points and death (CharacterDamage)
    NpcPart,     // one of its body parts (LocationDamage)
    Apple,       // AppleFall
    Breakable,   // BreakableObject
    Explosive,   // ExplosiveObject
    Mine,        // MineExplosion
};

// A component that takes damage. Of several with one role on an object, the first counts.
class DamageReceiver {
public:
    virtual Receiver damageRole() const = 0;
    // False while the player's shots pass it by: an NPC whose AI is off (its ragdoll fell).
    virtual bool takesPlayerShots() const { return true; }
    virtual void TakeDamage(const DamageInfo& hit) = 0;

protected:
    ~DamageReceiver() = default;
};

// Hands `hit` to the receivers of `target` that the table names for the hit's kind and the
// target's layer, in the table's order. A receiver may destroy the target: the route ends there.
// True when any receiver took the hit (the player's hit marker counts it).
bool routeDamage(engine::GameObject& target, const DamageInfo& hit);

}  // namespace game
