/*
 * Works out what a hit on one body part does to the whole NPC. ApplyDamage finds the AI, then its
 * CharacterDamage, and sends every accepted hit there together with this part's rigid body and
 * push force. A player's hit passes through three more steps in a fixed order: headshot report,
 * scaled damage, kill effects. The two headshot flags are set once and not cleared here, so a part
 * reports and celebrates at most once.
 */
#include "game/npc/location_damage.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/reflect.h"
#include "engine/physics/rigidbody.h"
#include "game/npc/ai.h"
#include "game/npc/character_damage.h"
#include "game/player/find_player.h"
#include "game/player/fps_player.h"

namespace game {

bool LocationDamage::takesPlayerShots() const { return AIComponent && AIComponent->enabled(); }

void LocationDamage::ApplyDamage(const DamageInfo& hit) {
    AI* ai = AIComponent.get();
    CharacterDamage* cd = ai ? ai->CharacterDamageComponent.get() : nullptr;
    // The AI's own reference may be empty, so its object is searched instead. The result is not
    // stored, so the search repeats on each such hit.
    if (ai && !cd) cd = ai->gameObject().component<CharacterDamage>();
    if (!ai || !cd) {
        engine::Log::warning(
            "<color=red>LocationDamage:</color> NPC body part hit without reference to its main AI script "
            "component, please set reference in inspector.");
        return;
    }
    // The report and the damage run code that can remove the NPC, so these handles are tested
    // before `this` or `ai` is used again.
    engine::Handle<LocationDamage> self(this);
    engine::Handle<AI> aiHandle(ai);
    engine::Rigidbody* body = thisRigidBody.get();
    if (!hit.byPlayer()) {
        cd->ApplyDamage(hit, body, damageForce);
        return;
    }
    // A head part reports the player's first hit on it, kill or not. A dead NPC reports nothing.
    if (headShot && !headshotReported && !hit.isExplosion() && cd->hitPoints > 0) {
        if (FPSPlayer* p = findPlayer().fpsPlayer()) p->ReportHeadshotDelivery(ai);
        if (!self || !aiHandle) return;
        ai->headshotReceived = true;
        headshotReported = true;
    }
    engine::Handle<CharacterDamage> cdHandle(cd);
    // Only the copy is scaled: an amount of 20 with a multiplier of 2.5 deals 50, and `hit` keeps
    // its 20.
    DamageInfo scaled = hit;
    scaled.amount = hit.amount * damageMultiplier;
    cd->ApplyDamage(scaled, body, damageForce);
    if (!self || !cdHandle) return;
    if (headShot && !headShotState && cd->hitPoints <= 0) {
        const engine::Vec3 here = transform().position();
        if (engine::math::distance(hit.origin, here) < 150 && !hit.isExplosion()) {
            engine::AudioSource::playClipAtPoint(headShot, here, 0.6f);
            if (sloMoKillChance > 0 && engine::Random::value() < sloMoKillChance)
                if (FPSPlayer* p = findPlayer().fpsPlayer()) p->StartBulletTime(sloMoTime);
        }
        // Set outside the distance test, so a kill from 200 away or by explosion also uses up the
        // effect, silently.
        headShotState = true;
    }
}

void registerLocationDamageTypes() {
    using L = LocationDamage;
    engine::TypeRegistry::instance()
        .add<LocationDamage>("LocationDamage")
        .field("AIComponent", &L::AIComponent)
        .field("damageMultiplier", &L::damageMultiplier)
        .field("damageForce", &L::damageForce)
        .field("headShot", &L::headShot)
        .state("headShotState", &L::headShotState)
        .state("headshotReported", &L::headshotReported)
        .field("sloMoKillChance", &L::sloMoKillChance)
        .field("sloMoTime", &L::sloMoTime)
        .field("thisRigidBody", &L::thisRigidBody);
}

}  // namespace game
