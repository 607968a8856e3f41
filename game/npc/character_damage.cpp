/*
 * Takes the hits on a character, keeps its hit points and carries out its death. ApplyDamage() may
 * first turn a wounded NPC on its attacker through Alert(), then subtracts the damage and stores
 * the origin, direction and kind of the hit in the component. At zero points the character leaves
 * by one of two ways: with fewer than two entries in bodies it is swapped for a separate dead
 * body, which receives its pose and a push; otherwise it goes limp where it stands. Both ways read
 * the stored hit, so it must be written before they run.
 */
#include "game/npc/character_damage.h"

#include "engine/anim/animator.h"
#include "engine/anim/legacy_animation.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/loader.h"
#include "engine/data/reflect.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "game/effects/arrow_object.h"
#include "game/npc/ai.h"
#include "game/npc/npc_attack.h"
#include "game/npc/npc_registry.h"
#include "game/npc/remove_body.h"
#include "game/player/find_player.h"
#include "game/player/fps_player.h"
#include "game/player/fps_rigidbody_walker.h"
#include "game/scenery/dead_body_anim_handler.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"

namespace game {

using engine::Vec3;

namespace {

// Copies local poses from `from`'s subtree onto same-named children of `to`, recursively.
void copyPose(const engine::Transform& from, engine::Transform& to) {
    for (engine::Transform* child : from.children()) {
        for (engine::Transform* other : to.children()) {
            // Children are paired by name, so the order of siblings may differ between the two
            // trees. Children without a partner keep their own pose, and among siblings of the
            // same name the first one is used.
            if (other->gameObject().name() != child->gameObject().name()) continue;
            other->setLocalPosition(child->localPosition());
            other->setLocalRotation(child->localRotation());
            copyPose(*child, *other);
            break;
        }
    }
}

// Gives null when there is no player walker; the callers then use a default height or skip the
// collision setup.
engine::CapsuleCollider* playerCapsule() {
    FPSRigidBodyWalker* w = findPlayer().walker();
    return w ? w->capsule.get() : nullptr;
}

}  // namespace

void CharacterDamage::onCreate() {
    // The starting value is needed for the wounded test in ApplyDamage(). If none was set, the
    // current points serve as the full amount.
    if (initialHitPoints <= 0) initialHitPoints = hitPoints;
    if (!AIComponent) AIComponent = component<AI>();
}

// FallAsRagdoll() disables the AI component, so a fallen character answers false from then on.
bool CharacterDamage::takesPlayerShots() const {
    const AI* ai = component<AI>();
    return ai && ai->enabled();
}

// Makes the attacker the NPC's target. The running watch or patrol picks this up on its next look;
// no routine is started here.
void CharacterDamage::Alert(const DamageInfo& hit) {
    AI* ai = AIComponent.get();
    engine::Transform* attacker = hit.attacker;
    if (!ai || !attacker) return;
    if (hit.byPlayer()) {
        if (ai->role.ignoreFriendlyFire) return;
        PlayerLookup p = findPlayer();
        engine::GameObject* playerObj = p.player ? p.player : ai->playerObj.get();
        if (!playerObj) return;
        ai->target = &playerObj->transform();
        engine::CapsuleCollider* cap = playerCapsule();
        // A quarter of the capsule height is added to the player's position as the point to look
        // at: 0.5 for a capsule 2 high, which is also the result when there is no capsule.
        ai->targetEyeHeight = 0.25f * (cap ? cap->height() : 2.f);
        ai->playerAttacked = true;
        // The player is not an NPC. A leftover entry here would let AttackTarget() judge the new
        // target by the state of the old one.
        ai->TargetAIComponent.reset();
        // Keeps ApplyDamage() from alerting again on each further hit, so the NPC does not swing
        // between attackers.
        ai->damaged = true;
        return;
    }
    AI* other = attacker->gameObject().componentInParent<AI>();
    // A hit from the NPC itself or from its own faction does not provoke it.
    if (other && other != ai && other->role.factionNum != ai->role.factionNum) {
        ai->target = attacker;
        ai->TargetAIComponent = other;
        ai->targetEyeHeight = other->combat.eyeHeight;
        ai->damaged = true;
    }
}

// Applies one hit. hitBody and bodyForce matter only for a ragdoll death, where they tell which
// part is shoved and how hard.
void CharacterDamage::ApplyDamage(const DamageInfo& hit, engine::Rigidbody* hitBody, float bodyForce) {
    // Later hits on a dead character end here, so the death steps run once.
    if (hitPoints <= 0) return;
    AI* ai = AIComponent.get();
    const float damage = hit.amount;

    // Alert: a wounded NPC turns on its attacker.
    if (ai && !ai->damaged && !ai->role.huntPlayer && hitPoints < 0.65f * initialHitPoints && hit.attacker &&
        !hit.isExplosion())
        Alert(hit);

    if (hitPoints - damage <= 0) {
        hitPoints = 0;
    } else {
        bool backstab = false;
        // playerIsBehind comes from the NPC's last look in CanSeeTarget(). A weapon counts as
        // melee if it has a swing delay or is in a melee move at this moment.
        if (hit.byPlayer() && ai && ai->playerIsBehind) {
            PlayerWeapons* pw = PlayerWeapons::OfPlayer(findPlayer());
            WeaponBehavior* w = pw ? pw->CurrentWeaponBehaviorComponent.get() : nullptr;
            backstab = w && (w->meleeSwingDelay > 0 || w->meleeActive);
        }
        if (backstab) {
            // With 100 points, a hit of 40 normally leaves 60; as a backstab it takes 1280 and
            // kills.
            hitPoints -= 32 * damage;
            if (sloMoBackstab)
                if (FPSPlayer* p = findPlayer().fpsPlayer()) p->StartBulletTime(sloMoBackstabTime);
        } else {
            hitPoints -= damage;
        }
    }

    attackerPos2 = hit.origin;
    attackDir2 = hit.direction;
    explosionCheck = hit.isExplosion();
    // Starts the 6 s in which the NPC has its wider range and no blind zone behind it.
    if (ai) ai->attackedTime = float(world().clock().time);
    if (hitPoints > 0) return;

    // Death.
    engine::Handle<CharacterDamage> self(this);
    if (ai) {
        if (engine::AudioSource* voice = ai->vocalFx.get()) voice->stop();
        ai->BroadcastDeathMsg();
        if (!self) return;  // a Died handler removed the NPC outright
        // Read again because a handler may have removed the AI on its own; the code below copes
        // with null.
        ai = AIComponent.get();
    }
    if (hit.byPlayer() && sloMoDeathChance > 0 && engine::Random::value() < sloMoDeathChance)
        if (FPSPlayer* p = findPlayer().fpsPlayer()) p->StartBulletTime(sloMoDeathTime);

    // A single rigidbody or none cannot fall as a jointed ragdoll, so such characters are replaced
    // instead.
    if (bodies.size() < 2) ReplaceWithDeadBody(ai);
    else FallAsRagdoll(ai, hitBody, bodyForce);
}

// Swaps the character for an instance of deadReplacement. The order matters: the new body takes
// over the pose first, then the old colliders go, then the push is given, and the old object is
// destroyed last.
void CharacterDamage::ReplaceWithDeadBody(AI* ai) {
    engine::Handle<CharacterDamage> self(this);
    const Vec3 pos = transform().position();
    const engine::Quat rot = transform().rotation();
    if (dieSound)
        if (auto src = engine::AudioSource::playClipAtPoint(dieSound, pos, 1)) {
            src->rolloffMode = engine::RolloffMode::Linear;
            src->maxDistance = 500;
        }
    if (NPCRegistry* reg = NPCRegistry::Find()) reg->UnregisterNPC(ai);
    // Stops fighting and walking before the swap, so no routine acts for a dead NPC.
    if (ai) ai->stopAllRoutines();
    if (!deadReplacement) return;

    ArrowObject::ReleaseArrows(gameObject());
    engine::GameObject& dead = engine::instantiate(*deadReplacement, pos, rot);
    if (!self) return;  // the dead body's creation removed us
    deadBody = &dead;
    RemoveBody* remover = dead.componentInChildren<RemoveBody>(true);

    // The death animation, when the body has its handler.
    if (DeadBodyAnimHandler* anim = dead.component<DeadBodyAnimHandler>()) anim->SetDeathAnim(ai && ai->headshotReceived);
    // Only the children are matched; the root already stands at the right place and rotation from
    // instantiate().
    copyPose(transform(), dead.transform());

    // The live NPC's colliders leave the world now, so that nothing of it stands in the way of
    // the push below; the dead body never collides with the player's capsule.
    for (engine::Collider* c : gameObject().componentsInChildren<engine::Collider>(true)) c->setEnabled(false);
    engine::CapsuleCollider* cap = playerCapsule();
    std::vector<engine::Rigidbody*> deadBodies = dead.componentsInChildren<engine::Rigidbody>(true);
    if (cap)
        for (engine::Collider* c : dead.componentsInChildren<engine::Collider>(true))
            engine::Physics::ignoreCollision(*c, *cap, true);

    // Push the body along the attack.
    engine::RaycastHit hit;
    // First the attack is cast again from its origin, so that the limb it strikes takes the push.
    // If that finds no rigidbody, the loop below pushes the body in a general way.
    bool pushed = false;
    if (attackDir2.x != 0 &&
        engine::Physics::sphereCast(attackerPos2, 0.2f, attackDir2, &hit, 750, raymask, engine::QueryTriggers::Ignore) &&
        hit.rigidbody) {
        hit.rigidbody->wakeUp();
        hit.rigidbody->addForce(attackDir2 * 10.f, engine::ForceMode::Impulse);
        pushed = true;
    }
    if (!pushed) {
        for (engine::Rigidbody* rb : deadBodies) {
            rb->wakeUp();
            if (explosionCheck) {
                // The blast is treated as coming from 2.5 below its origin, which lifts the
                // bodies. At a level distance of 5 the push points about 27 degrees upwards. Each
                // part draws its own strength, so the limbs fly unevenly.
                Vec3 from = attackerPos2 - Vec3(0, 2.5f, 0);
                Vec3 dir = engine::math::normalize(pos - from);
                rb->addForce(dir * engine::Random::range(4.5f, 7.5f), engine::ForceMode::Impulse);
            } else if (rb->gameObject().name() == "Chest") {
                // Away from explosions just the chest is pushed, and the joints pull the rest
                // along.
                rb->addForce(engine::math::normalize(pos - attackerPos2) * 10.f, engine::ForceMode::Impulse);
            }
        }
    }

    if (remover) {
        if (removeBody) remover->StartRemoval(bodyStayTime);
        else remover->setEnabled(false);
    }
    // With notParent set and a parent present, the parent is destroyed together with this object;
    // otherwise this object alone goes.
    engine::GameObject* victim = &gameObject();
    if (notParent && transform().parent()) victim = &transform().parent()->gameObject();
    world().destroy(*victim);
}

// Turns the living character itself into the corpse. Whatever poses or moves it has to be switched
// off before its rigidbodies are set free, or it would work against the physics.
void CharacterDamage::FallAsRagdoll(AI* ai, engine::Rigidbody* hitBody, float bodyForce) {
    if (ragdollActive) return;
    if (dieSound) engine::AudioSource::playClipAtPoint(dieSound, transform().position(), 1);
    if (NPCRegistry* reg = NPCRegistry::Find()) reg->UnregisterNPC(ai);
    // The animation may sit on a separate model object; without one it is looked for on this
    // object.
    engine::GameObject& animObj = (ai && ai->body.objectWithAnims) ? ai->body.objectWithAnims->gameObject() : gameObject();
    if (ai && ai->body.useMecanim) {
        if (auto* a = animObj.component<engine::Animator>()) a->setEnabled(false);
    } else if (auto* a = animObj.component<engine::LegacyAnimation>()) {
        a->setEnabled(false);
    }
    ragdollActive = true;
    // The weapon falls silent with its flash hidden: a disabled NPCAttack no longer hides it.
    NPCAttack* attack = ai && ai->NPCAttackComponent ? ai->NPCAttackComponent.get() : component<NPCAttack>();
    if (attack) {
        if (engine::MeshRenderer* flash = attack->muzzleFlash.get()) flash->setEnabled(false);
        attack->setEnabled(false);
    }
    if (ai) {
        ai->stopAllRoutines();
        // An enabled agent would go on steering the object while the parts fall.
        if (engine::NavMeshAgent* agent = ai->agent.get()) agent->setEnabled(false);
        ai->setEnabled(false);
    }
    for (const auto& h : bodies)
        if (engine::Rigidbody* rb = h.get()) {
            // Until now the parts were free to be driven by the animation; from here gravity and
            // collisions move them.
            rb->setIsKinematic(false);
            rb->setUseGravity(true);
            rb->wakeUp();
        }
    if (hitBody) {
        // A hit without a direction pushes the part away from the point the hit came from.
        Vec3 dir = glm::dot(attackDir2, attackDir2) > 0 ? engine::math::normalize(attackDir2)
                                                        : engine::math::normalize(hitBody->position() - attackerPos2);
        startRoutine(RagdollForceCo(hitBody, dir * bodyForce));
    }
    if (RemoveBody* remover = component<RemoveBody>()) {
        if (removeBody) remover->StartRemoval(bodyStayTime);
        else remover->setEnabled(false);
    }
}

// Both arguments are taken by value because the routine runs on after FallAsRagdoll() has
// returned. The handle is checked anew each frame, as the part may be destroyed in the meantime.
engine::Routine CharacterDamage::RagdollForceCo(engine::Handle<engine::Rigidbody> body, Vec3 force) {
    // A short shove over a few physics steps, so the fall follows the shot.
    for (int i = 0; i < 5; ++i) {
        // VelocityChange ignores mass, so light and heavy parts gain the same speed from a given
        // force.
        if (engine::Rigidbody* rb = body.get()) rb->addForce(force, engine::ForceMode::VelocityChange);
        co_await engine::nextFrame();
    }
}

void registerCharacterDamageTypes() {
    using C = CharacterDamage;
    // The strings are the names under which the registry knows the members. They are separate from
    // the C++ names, so renaming a member does not call for a new string, while changing a string
    // breaks data that uses it.
    engine::TypeRegistry::instance()
        .add<CharacterDamage>("CharacterDamage")
        .field("AIComponent", &C::AIComponent)
        .field("hitPoints", &C::hitPoints)
        .field("initialHitPoints", &C::initialHitPoints)
        .field("bodies", &C::bodies)
        .state("ragdollActive", &C::ragdollActive)
        .field("deadReplacement", &C::deadReplacement)
        .field("dieSound", &C::dieSound)
        .field("removeBody", &C::removeBody)
        .field("bodyStayTime", &C::bodyStayTime)
        .field("gunStayTime", &C::gunStayTime)
        .field("notParent", &C::notParent)
        .field("sloMoDeathChance", &C::sloMoDeathChance)
        .field("sloMoDeathTime", &C::sloMoDeathTime)
        .field("sloMoBackstabTime", &C::sloMoBackstabTime)
        .field("sloMoBackstab", &C::sloMoBackstab)
        .field("raymask", &C::raymask)
        .state("attackerPos2", &C::attackerPos2)
        .state("attackDir2", &C::attackDir2)
        .state("explosionCheck", &C::explosionCheck);
}

}  // namespace game
