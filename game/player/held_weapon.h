#pragma once
// What the player's body asks of the weapons it carries. The weapons sit above the player and
// use it; the player needs only this much of them, which PlayerWeapons (the holder) and
// WeaponBehavior (a weapon) implement.
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class ParticleEmitter;
}

namespace game {

class FPSPlayer;

// How a weapon that blocks when aimed stops a hit. No weapon of this game blocks.
struct WeaponBlock {
    bool zoomIsBlock = false;     // aiming raises a block instead of the sights
    float blockDefenseAmt = 0;    // share of a blocked hit's damage that is stopped, 0..1
    bool onlyBlockMelee = false;  // shots go through the block
    float blockCoverage = 0.5f;   // attackers whose direction is nearer the view than this (dot) are blocked
    std::shared_ptr<engine::AudioClip> blockSound;
    engine::Handle<engine::ParticleEmitter> blockParticles;  // burst in front of the view
    float blockParticlesPos = 0.5f;  // metres in front of the view
    bool hitCancelsBlock = false;    // a blocked hit ends the aim

    template <class V>
    static void fields(V&& v) {
        v("zoomIsBlock", &WeaponBlock::zoomIsBlock);
        v("blockDefenseAmt", &WeaponBlock::blockDefenseAmt);
        v("onlyBlockMelee", &WeaponBlock::onlyBlockMelee);
        v("blockCoverage", &WeaponBlock::blockCoverage);
        v("blockSound", &WeaponBlock::blockSound);
        v("blockParticles", &WeaponBlock::blockParticles);
        v("blockParticlesPos", &WeaponBlock::blockParticlesPos);
        v("hitCancelsBlock", &WeaponBlock::hitCancelsBlock);
    }
};

// A weapon in the player's hands.
class HeldWeapon : public engine::Component {
public:
    virtual bool Reloading() const = 0;        // a reload takes the weapon off the sights
    virtual float SightsFieldOfView() const = 0;  // the view's field of view through the sights
    virtual const WeaponBlock& Block() const = 0;
    virtual float BlockReadyTime() const = 0;  // game time from which the block holds (after a shot)
};

// The player's weapon inventory.
class WeaponHolder : public engine::Component {
public:
    virtual HeldWeapon* WeaponInHand() const = 0;  // null: none
    virtual bool Switching() const = 0;            // between a put-away and a take-out
    virtual bool ThrowingOffhand() const = 0;
    virtual FPSPlayer* Holder() const = 0;         // the player carrying it
    virtual void SetHolder(FPSPlayer& player) = 0;
};

}  // namespace game
