#pragma once
// NPCAttack: an armed NPC's weapon. Fire() shoots one shot; the frame tick keeps calling it
// until the burst (burstShots + a random 0..randomShots-1 extra) is done or the NPC's target is
// no longer worth shooting, so one shot cycle of the NPC yields at least one shot, each at
// least fireRate apart.
//
// One shot: aim at the NPC's lastVisibleTargetPosition (with a random offset beyond 2.5 m, and
// at head height for a standing player), cast from the NPC's eye against its searchMask, push a
// hit rigid body, draw the impact and a tracer, and hand a random damage in
// [damage, 2 × damage] to the receivers of the hit object's layer.
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {
class AudioSource;
class MeshRenderer;
struct RaycastHit;
}  // namespace engine

namespace game {

class AI;

class NPCAttack : public engine::Component {
public:
    engine::Handle<AI> AIComponent;  // run time: the NPC's own AI, taken when enabled
    float range = 100;
    float inaccuracy = 0.5f;         // largest random offset of the aim point per axis, metres
    float fireRate = 0.097f;         // least seconds between shots
    int burstShots = 0;              // shots per burst (at least one is fired)
    int randomShots = 0;             // extra shots per burst: uniform in [0, randomShots)
    float force = 20;                // push given to a hit rigid body
    float damage = 10;               // each shot deals uniform [damage, 2 × damage]
    bool isMeleeAttack = false;      // passed to the player's damage call
    bool doneShooting = true;        // no burst is running
    int shotsFired = 0;              // shots of the running burst
    bool randBurstState = false;     // the burst's extra shots have been drawn
    int randShotsAmt = 0;
    bool shooting = false;           // a shot was fired less than fireRate ago
    bool reloading = false;          // while set, nothing is fired
    float shootStartTime = 0;        // time of the last shot; -2 × fireRate when enabled
    engine::Handle<engine::MeshRenderer> muzzleFlash;
    std::shared_ptr<engine::AudioClip> firesnd;
    float fireFxRandPitch = 0.86f;   // lowest random pitch of the shot sound
    engine::Handle<engine::AudioSource> aSource;  // run time: the audio source on the NPC's object

    // Tracer look: from the muzzle along the shot.
    engine::Color tracerColor{1, 0.85f, 0.45f, 1};
    float tracerWidth = 0.025f;
    float tracerDuration = 0.06f;
    int totalShots = 0;              // every shot since creation (tests, benchmarks)

    // One fire call of the NPC's shot cycle.
    void Fire();

protected:
    void onEnable() override;
    void onTick() override;
    void onLateTick() override;

private:
    void FireOneShot();
    void HitObject(const engine::RaycastHit& hit, const engine::Vec3& direction, float damageAmt);
    void EndBurst();
    bool TargetStillValid() const;
    bool flashDue_ = false;
};

void registerNPCAttackTypes();

}  // namespace game
