/*
 * Sets an NPC up, starts its first behaviour and gives the other parts of AI small questions to
 * ask about its target, the player and the clock. Enabling gathers components, sound sources and
 * player references; SpawnNPC then reads them to choose between standing watch, patrolling and
 * hunting the player. That order matters, because without an agent already on the navigation mesh
 * SpawnNPC gives up. StartBehaviour swaps the main routine, while footsteps and model yaw run
 * beside it under handles of their own. The end of the code makes the fields known to the type
 * registry and reads and writes hit records as JSON.
 */
#include "game/npc/ai.h"

#include "engine/anim/anim_clip.h"
#include "engine/anim/animator.h"
#include "engine/anim/legacy_animation.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/reflect.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collider.h"
#include "game/npc/character_damage.h"
#include "game/npc/npc_attack.h"
#include "game/npc/npc_registry.h"
#include "game/player/find_player.h"
#include "game/player/fps_rigidbody_walker.h"
#include "game/scenery/waypoint_group.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"

namespace game {

using engine::Vec3;

namespace {

// Both of an NPC's sources, steps and voice, come from here, so they differ only in volume. Sound
// is fully positional, with a linear falloff whose far end is 10 units away.
engine::AudioSource& addVoice(engine::GameObject& go, float volume) {
    engine::AudioSource& src = go.addComponent<engine::AudioSource>();
    src.playOnCreate = false;
    src.volume = volume;
    src.spatialBlend = 1;
    src.pitch = 1;
    src.dopplerLevel = 0;
    src.bypassEffects = src.bypassListenerEffects = src.bypassReverbZones = true;
    src.maxDistance = 10;
    src.rolloffMode = engine::RolloffMode::Linear;
    return src;
}
}  // namespace

// Narrowed to float to match the stored times it is compared with, such as attackedTime and
// spawnTime.
float AI::Now() const { return float(world().clock().time); }

// With the object at height 1 and eyeHeight 0.4, the eye is at 1.4.
Vec3 AI::EyePoint() const { return transform().position() + upVec * combat.eyeHeight; }

// Null when there is no walker or it has no lean object, so callers must test the result.
engine::Transform* AI::LeanTransform() const {
    FPSRigidBodyWalker* w = FPSWalker.get();
    engine::GameObject* lean = w ? w->leanObj.get() : nullptr;
    return lean ? &lean->transform() : nullptr;
}

// A quarter of the capsule's height, measured from the player's origin: a capsule 2 high gives
// 0.5. Without a walker or capsule it is 0, which aims at the origin itself.
float AI::PlayerEyeHeight() const {
    FPSRigidBodyWalker* w = FPSWalker.get();
    engine::CapsuleCollider* cap = w ? w->capsule.get() : nullptr;
    return cap ? cap->height() * 0.25f : 0.f;
}

// The first test matters: with no target and no player both handles are empty and would otherwise
// compare as equal.
bool AI::TargetIsPlayer() const { return target && target == playerTransform; }

bool AI::TargetIsLeanObject() const {
    engine::Transform* lean = LeanTransform();
    return lean && target.get() == lean;
}

// An NPC without a CharacterDamage component counts as alive. Exactly 0 hit points is already
// dead.
bool AI::IsDead() const {
    CharacterDamage* cd = CharacterDamageComponent.get();
    return cd && cd->hitPoints <= 0;
}

// The target itself is tested too, because ChangeFaction clears target but leaves
// TargetAIComponent set.
bool AI::TargetNpcValid() const {
    AI* other = TargetAIComponent.get();
    return other && other->enabled() && !other->IsDead() && target;
}

// Runs on enabling and again when a hunt starts, so a hunt uses the player present at that moment.
// With no player found, playerObj and playerTransform become empty.
void AI::TakePlayerReferences() {
    PlayerLookup p = findPlayer();
    playerObj = p.player;
    playerTransform = p.player ? &p.player->transform() : nullptr;
    PlayerWeaponsComponent = PlayerWeapons::OfPlayer(p);
    FPSWalker = p.walker();
}

// Runs on every enable, not just the first, so each step must bear repeating. SpawnNPC comes last
// because it needs the agent, the player references and the start position filled in here.
void AI::onEnable() {
    // The behaviour's clocks and flags start afresh.
    myTransform = &transform();
    upVec = engine::math::kUp;
    startPosition = transform().position();
    timeout = 0;
    // Puts the last attack 16 seconds before time 0, so an NPC enabled as the game starts does not
    // look freshly attacked.
    attackedTime = -16;
    if (voice.jokeFx) jokePlaying = -2 * voice.jokeFx->length();
    collisionState = false;
    // The step and voice sources; a re-enabled NPC keeps the ones it made before.
    if (!footstepsFx) footstepsFx = &addVoice(gameObject(), body.footStepVol);
    if (!vocalFx) vocalFx = &addVoice(gameObject(), voice.vocalVol);
    searchMask = mask::NpcSight;
    // The animation component.
    if (!body.objectWithAnims) body.objectWithAnims = &transform();
    engine::GameObject& anims = body.objectWithAnims->gameObject();
    if (body.useMecanim) {
        AnimatorComponent = anims.component<engine::Animator>();
    } else if (engine::LegacyAnimation* la = anims.component<engine::LegacyAnimation>()) {
        AnimationComponent = la;
        la->wrapMode = engine::WrapMode::Loop;
        // Skips a clip that is not set. The clip must be added before its state is looked up by
        // name, and fn runs only if that state exists.
        auto setUp = [&](const std::shared_ptr<engine::AnimClip>& clip, auto&& fn) {
            if (!clip) return;
            la->addClip(clip);
            if (engine::AnimState* st = la->state(clip->name)) fn(*st);
        };
        setUp(body.shootAnim, [&](engine::AnimState& st) {
            // The component's mode is Loop, so the shot clip needs its own mode to play through a
            // single time.
            st.wrapMode = engine::WrapMode::Once;
            st.speed = body.shootAnimSpeed;
        });
        // Idle, walk and run share layer -1, while the shot clip keeps the layer it has, which
        // sets it apart from the movement clips.
        setUp(body.idleAnim, [](engine::AnimState& st) { st.layer = -1; });
        setUp(body.walkAnim, [&](engine::AnimState& st) {
            st.layer = -1;
            st.speed = body.walkAnimSpeed;
        });
        setUp(body.runAnim, [&](engine::AnimState& st) {
            st.layer = -1;
            st.speed = body.runAnimSpeed;
        });
        la->stop();
    }
    // What it works with: the player, its weapon, hit points and agent, its colliders.
    TakePlayerReferences();
    NPCAttackComponent = component<NPCAttack>();
    CharacterDamageComponent = component<CharacterDamage>();
    agent = component<engine::NavMeshAgent>();
    if (engine::NavMeshAgent* a = agent.get()) {
        a->speed = movement.runSpeed;
        a->acceleration = 60;
        // An agent listed after us on the object is enabled after us: put it on the mesh now,
        // so that SpawnNPC sees where it stands (adding it twice is harmless).
        if (a->isActiveAndEnabled() && !a->isOnNavMesh()) world().system<engine::NavSystem>().addAgent(*a);
    }
    // Emptied first, or a re-enabled NPC would list its colliders twice.
    colliders.clear();
    for (engine::Collider* c : gameObject().componentsInChildren<engine::Collider>(true)) colliders.emplace_back(c);
    attackRangeAmt = combat.attackRange;
    IdlePose(true);
    // A shot cycle or a turn cut off while the NPC was switched off would otherwise leave the
    // NPC waiting for it for ever.
    if (!isRoutineRunning(shootRoutine_)) attackFinished = true;
    // Both flags belong to the turning routine; with none running, nothing else would be left to
    // finish the turn they describe.
    if (!isRoutineRunning(rotateRoutine_)) turning = cancelRotate = false;
    // Enabled before any spawner started it: it spawns itself.
    if (!spawned) {
        // As long as spawned stays false, every enable restarts the NPC from scratch here. The
        // handles are emptied because the routines they named are gone, and SpawnNPC checks some
        // of them to decide what to start.
        stopAllRoutines();
        behaviourRoutine_ = attackRoutine_ = shootRoutine_ = rotateRoutine_ = yawRoutine_ = footstepRoutine_ = {};
        // Stopped routines can no longer put these flags right themselves, so it is done for them
        // before the new behaviour starts.
        attackFinished = true;
        turning = cancelRotate = false;
        SpawnNPC();
    }
}

void AI::onStart() {
    // Registering runs code outside this class that may remove the NPC. The handle lets the next
    // lines find that out before touching any member.
    engine::Handle<AI> self(this);
    NPCMgrObj = world().find("NPC Manager");
    NPCRegistryComponent = NPCMgrObj ? NPCMgrObj->component<NPCRegistry>() : nullptr;
    if (NPCRegistry* reg = NPCRegistryComponent.get()) reg->RegisterNPC(this);
    if (!self) return;  // a registration handler removed us
    // The chance is the share of NPCs that stay: at 0.25 a draw of 0.6 removes this one and a draw
    // of 0.1 keeps it. At 1 it stays, since the draw does not exceed 1.
    if (engine::Random::value() > role.randomSpawnChance) {
        world().destroy(gameObject());
        if (!Removed.empty()) Removed.raise(this);
    }
}

void AI::StartBehaviour(engine::Routine r) {
    // Only one watch, patrol or hunt at a time (the caller may be the old one: it ends next).
    stopRoutine(behaviourRoutine_);
    // Emptied before the start, so a handle found here afterwards can only come from a nested
    // StartBehaviour call.
    behaviourRoutine_ = {};
    // The routine's first step runs inside this call. If routine A hands over to B in that step,
    // the nested call has already stored B, and storing A's handle on return would lose track of
    // the one that goes on running.
    engine::RoutineHandle h = startRoutine(std::move(r));
    // The new routine may already have handed over to another one inside its first step.
    if (!behaviourRoutine_) behaviourRoutine_ = h;
}

// Picks one of three starts: the hunt if huntPlayer is set, a patrol if there is a usable first
// waypoint and standWatch is off, and otherwise standing watch.
void AI::SpawnNPC() {
    engine::NavMeshAgent* a = agent.get();
    // Leaves before any state changes or routine starts, so the call can be repeated once the
    // agent is on the mesh.
    if (!a || !a->isOnNavMesh()) {
        engine::Log::warning(
            "<color=red>NPC can't find Navmesh:</color> Please bake Navmesh for this scene or reposition NPC closer "
            "to navmesh.");
        return;
    }
    spawnTime = Now();
    // The footstep and model-yaw routines live as long as the NPC; a second call keeps them.
    if (!isRoutineRunning(footstepRoutine_)) footstepRoutine_ = startRoutine(PlayFootSteps());
    // A model that is the NPC's own object gets no yaw routine; only a separate model can turn
    // without turning the NPC.
    if (body.objectWithAnims && body.objectWithAnims.get() != &transform() && !isRoutineRunning(yawRoutine_))
        yawRoutine_ = startRoutine(UpdateModelYaw());

    if (!role.huntPlayer) {
        WaypointGroup* group = route.waypointGroup.get();
        // firstWaypoint counts from 1 and At from 0, so 1 asks for index 0. Without a group, or
        // with a number outside the route, first is null and the NPC stands watch.
        engine::Transform* first = group ? group->At(route.firstWaypoint - 1) : nullptr;
        if (route.standWatch || !first) {
            TravelToPoint(startPosition);
            StartBehaviour(StandWatch());
            return;
        }
        curWayPoint = first;
        speedAmt = movement.runSpeed;
        // The first waypoint replaces the place noted on enabling as the NPC's start position.
        startPosition = first->position();
        TravelToPoint(startPosition);
        StartBehaviour(Patrol());
        return;
    }
    TakePlayerReferences();
    // A hunter turns hostile whatever faction the designer gave it.
    role.factionNum = Faction::Hostile;
    target = playerTransform;
    targetEyeHeight = PlayerEyeHeight();
    // Gives the hunt a last seen point before any sight check has run: the player's position
    // raised by the eye height along the player's own up direction.
    if (engine::Transform* t = target.get()) lastVisibleTargetPosition = t->position() + t->up() * targetEyeHeight;
    // Overwrites the designer's value itself. attackRangeAmt was copied on enabling and is not
    // changed here.
    combat.attackRange = 2048;
    // StartBehaviour stops only the behaviour routine. An attack running under its own handle has
    // to be stopped here, or two would run side by side.
    stopRoutine(attackRoutine_);
    attackRoutine_ = {};
    StartBehaviour(AttackTarget());
    // In a hunt the attack is the behaviour, so both handles name the same routine.
    attackRoutine_ = behaviourRoutine_;
    // Must come before TravelToPoint, which sends the agent off at speedAmt.
    speedAmt = movement.runSpeed;
    if (engine::Transform* p = playerTransform.get()) TravelToPoint(p->position());
}

void AI::BroadcastDeathMsg() {
    if (Died.empty()) return;
    Died.raise(this);
}

// Dropping the target makes the NPC choose again under its new faction, as the old target may now
// be on its own side.
void AI::ChangeFaction(Faction factionChange) {
    target.reset();
    role.factionNum = factionChange;
}

// Designer values are registered with group and field, run-time ones with state. The routine
// handles and the patrol's private fields are not registered. A new public field needs a line here
// to be reachable by name.
void registerAITypes() {
    using A = AI;
    engine::TypeRegistry::instance()
        .add<AI>("AI")
        .state("myTransform", &A::myTransform)
        .state("playerObj", &A::playerObj)
        .state("playerTransform", &A::playerTransform)
        .state("FPSWalker", &A::FPSWalker)
        .state("PlayerWeaponsComponent", &A::PlayerWeaponsComponent)
        .state("WeaponBehaviorComponent", &A::WeaponBehaviorComponent)
        .state("NPCMgrObj", &A::NPCMgrObj)
        .state("NPCRegistryComponent", &A::NPCRegistryComponent)
        .state("NPCAttackComponent", &A::NPCAttackComponent)
        .state("CharacterDamageComponent", &A::CharacterDamageComponent)
        .state("agent", &A::agent)
        .state("colliders", &A::colliders)
        .state("collisionState", &A::collisionState)
        .group("role", &A::role)
        .group("movement", &A::movement)
        .group("route", &A::route)
        .group("voice", &A::voice)
        .group("body", &A::body)
        .group("combat", &A::combat)
        .field("drawDebugGizmos", &A::drawDebugGizmos)
        .state("spawned", &A::spawned)  // set by a spawner in code: an authored true would never start
        .state("playerAttacked", &A::playerAttacked)
        .state("attackedTime", &A::attackedTime)
        .state("damaged", &A::damaged)
        .state("speedAmt", &A::speedAmt)
        .state("lastRunTime", &A::lastRunTime)
        .state("startPosition", &A::startPosition)
        .state("upVec", &A::upVec)
        .state("spawnTime", &A::spawnTime)
        .state("curWayPoint", &A::curWayPoint)
        .state("countBackwards", &A::countBackwards)
        .state("orderedMove", &A::orderedMove)
        .state("commandedTime", &A::commandedTime)
        .state("talkedTime", &A::talkedTime)
        .state("vocalFx", &A::vocalFx)
        .state("jokePlaying", &A::jokePlaying)
        .state("jokeCount", &A::jokeCount)
        .state("lastTauntTime", &A::lastTauntTime)
        .state("alertTaunt", &A::alertTaunt)
        .state("footstepsFx", &A::footstepsFx)
        .state("stepInterval", &A::stepInterval)
        .state("AnimatorComponent", &A::AnimatorComponent)
        .state("AnimationComponent", &A::AnimationComponent)
        .state("yawAmt", &A::yawAmt)
        .state("attackRangeAmt", &A::attackRangeAmt)
        .state("searchMask", &A::searchMask)
        .state("target", &A::target)
        .state("TargetAIComponent", &A::TargetAIComponent)
        .state("targetEyeHeight", &A::targetEyeHeight)
        .state("targetPos", &A::targetPos)
        .state("targetDistance", &A::targetDistance)
        .state("targetDirection", &A::targetDirection)
        .state("targetVisible", &A::targetVisible)
        .state("sightBlocked", &A::sightBlocked)
        .state("playerIsBehind", &A::playerIsBehind)
        .state("pursueTarget", &A::pursueTarget)
        .state("lastVisibleTargetPosition", &A::lastVisibleTargetPosition)
        .state("hits", &A::hits)
        .state("attackHit", &A::attackHit)
        .state("timeout", &A::timeout)
        .state("heardPlayer", &A::heardPlayer)
        .state("heardTarget", &A::heardTarget)
        .state("attackTime", &A::attackTime)
        .state("attackFinished", &A::attackFinished)
        .state("turning", &A::turning)
        .state("cancelRotate", &A::cancelRotate)
        .state("headshotReceived", &A::headshotReceived)
        .state("sightCasts", &A::sightCasts)
        .method("BroadcastDeathMsg", &A::BroadcastDeathMsg)
        .method("ChangeFaction", &A::ChangeFaction);
}

}  // namespace game

namespace engine {

bool Codec<game::AIHitRecord>::read(const Json& j, game::AIHitRecord& out, FieldContext& c) {
    // Reset first, so nothing from an earlier record survives in out.
    out = {};
    // Null is accepted as an empty record: zero vectors, distance 0 and no collider.
    if (json::isNull(j)) return true;
    return ObjectReader(j, c, "a hit record")
        .field("point", out.point)
        .field("normal", out.normal)
        .field("distance", out.distance)
        .field("collider", out.collider)
        .finish();
}

// Uses the same four names as read; a change to one must be made in the other, or written records
// no longer load.
void Codec<game::AIHitRecord>::write(const game::AIHitRecord& v, Json& j) {
    ObjectWriter(j).field("point", v.point).field("normal", v.normal).field("distance", v.distance).field("collider", v.collider);
}

}  // namespace engine
