#pragma once
// AI: the behaviour and state of every non-player character (soldiers, the pet).
//
// This header is the data model and the operations: the designer's values in groups (role,
// movement, route, voice, body, combat; data files and the console name their members flat, as
// "runSpeed"), then the run-time state. The behaviour is split by
// concern: set-up, spawning and death (ai.cpp), perception (ai_perception.cpp), watch, patrol
// and commanded travel (ai_travel.cpp), attack, shot cycle and turning (ai_attack.cpp), speed,
// animation and footsteps (ai_locomotion.cpp).
//
// States: Inert (off the navigation mesh), Watching (StandWatch), Patrolling (Patrol), Engaging
// (AttackTarget, with Shoot for one shot cycle) and Dead (handled by CharacterDamage). Decisions
// are made on 0.3 s ticks; only turning and the model yaw run every frame.
//
// Handles name other scene objects and components; run-time fields are assigned by the
// behaviour and by the damage receivers (CharacterDamage writes attackedTime, damaged, target,
// TargetAIComponent, targetEyeHeight, playerAttacked; LocationDamage writes headshotReceived).
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/transform.h"
#include "engine/data/reflect.h"
#include "game/player/use_target.h"
#include "game/rules/rules.h"

namespace engine {
struct RaycastHit;
class AnimClip;
class Animator;
class Collider;
class LegacyAnimation;
class NavMeshAgent;
}  // namespace engine

namespace game {

class FPSRigidBodyWalker;
class PlayerWeapons;
class WeaponBehavior;
class NPCRegistry;
class NPCAttack;
class WaypointGroup;
class CharacterDamage;

// One hit of a sight cast, kept past the frame (handles instead of raw pointers).
struct AIHitRecord {
    engine::Vec3 point{0.f};
    engine::Vec3 normal{0.f};
    float distance = 0;
    engine::Handle<engine::Collider> collider;
};

class AI : public engine::Component, public UseTarget {
public:
    // --- collaborators and player references (run time) ---
    engine::Handle<engine::Transform> myTransform;
    engine::Handle<engine::GameObject> playerObj;
    engine::Handle<engine::Transform> playerTransform;
    engine::Handle<FPSRigidBodyWalker> FPSWalker;
    engine::Handle<PlayerWeapons> PlayerWeaponsComponent;
    engine::Handle<WeaponBehavior> WeaponBehaviorComponent;
    engine::Handle<engine::GameObject> NPCMgrObj;
    engine::Handle<NPCRegistry> NPCRegistryComponent;
    engine::Handle<NPCAttack> NPCAttackComponent;
    engine::Handle<CharacterDamage> CharacterDamageComponent;
    engine::Handle<engine::NavMeshAgent> agent;
    std::vector<engine::Handle<engine::Collider>> colliders;
    bool collisionState = false;

    // --- designer-set values, in groups (each member a field of its own name in data files) ---
    struct Role {
        Faction factionNum = Faction::Friendly;
        bool huntPlayer = false;          // goes for the player from the start, as a hostile
        bool ignoreFriendlyFire = false;  // a player's shot does not turn it on the player
        float randomSpawnChance = 1;      // chance of staying in the scene on its first frame
        // A companion that only goes where it is sent (the pet): it never looks for, hears or
        // engages a target, and no NPC ever picks it as one.
        bool nonCombatant = false;
        template <class V>
        static void fields(V&& v) {
            v("factionNum", &Role::factionNum);
            v("huntPlayer", &Role::huntPlayer);
            v("ignoreFriendlyFire", &Role::ignoreFriendlyFire);
            v("randomSpawnChance", &Role::randomSpawnChance);
            v("nonCombatant", &Role::nonCombatant);
        }
    };
    struct Movement {
        float runSpeed = 6;             // metres a second
        float walkSpeed = 1;
        float pickNextDestDist = 2.5f;  // metres from a waypoint at which the next one is taken
        template <class V>
        static void fields(V&& v) {
            v("runSpeed", &Movement::runSpeed);
            v("walkSpeed", &Movement::walkSpeed);
            v("pickNextDestDist", &Movement::pickNextDestDist);
        }
    };
    // Waypoints and commands.
    struct Route {
        engine::Handle<WaypointGroup> waypointGroup;
        int firstWaypoint = 1;  // 1-based; one outside the route means standing watch
        bool patrolOnce = false;
        bool walkOnPatrol = true;
        bool standWatch = false;
        bool followPlayer = false;  // also set and cleared by commands while the game runs
        bool followOnUse = false;   // the player's use toggles following
        bool leadPlayer = false;    // runs ahead of the player (the pet)
        template <class V>
        static void fields(V&& v) {
            v("waypointGroup", &Route::waypointGroup);
            v("firstWaypoint", &Route::firstWaypoint);
            v("patrolOnce", &Route::patrolOnce);
            v("walkOnPatrol", &Route::walkOnPatrol);
            v("standWatch", &Route::standWatch);
            v("followPlayer", &Route::followPlayer);
            v("followOnUse", &Route::followOnUse);
            v("leadPlayer", &Route::leadPlayer);
        }
    };
    struct Voice {
        float vocalVol = 0.7f;
        std::shared_ptr<engine::AudioClip> stayFx1, stayFx2, followFx1, followFx2, moveToFx1, moveToFx2;
        std::shared_ptr<engine::AudioClip> jokeFx, jokeFx2;
        int jokeActivate = 33;  // quick uses in a row before a joke
        std::vector<std::shared_ptr<engine::AudioClip>> tauntSnds, alertSnds;
        bool cancelAttackTaunt = false;
        float tauntDelay = 2;     // seconds at least between two taunts
        float tauntChance = 0.5f;
        float tauntVol = 0.7f;
        float alertVol = 0.7f;
        template <class V>
        static void fields(V&& v) {
            v("vocalVol", &Voice::vocalVol);
            v("stayFx1", &Voice::stayFx1);
            v("stayFx2", &Voice::stayFx2);
            v("followFx1", &Voice::followFx1);
            v("followFx2", &Voice::followFx2);
            v("moveToFx1", &Voice::moveToFx1);
            v("moveToFx2", &Voice::moveToFx2);
            v("jokeFx", &Voice::jokeFx);
            v("jokeFx2", &Voice::jokeFx2);
            v("jokeActivate", &Voice::jokeActivate);
            v("tauntSnds", &Voice::tauntSnds);
            v("alertSnds", &Voice::alertSnds);
            v("cancelAttackTaunt", &Voice::cancelAttackTaunt);
            v("tauntDelay", &Voice::tauntDelay);
            v("tauntChance", &Voice::tauntChance);
            v("tauntVol", &Voice::tauntVol);
            v("alertVol", &Voice::alertVol);
        }
    };
    // Footsteps, animation and the model.
    struct Body {
        std::vector<std::shared_ptr<engine::AudioClip>> footSteps;
        float footStepVol = 0.5f;
        float walkStepTime = 1;  // seconds between steps walking, and running
        float runStepTime = 1;
        bool useMecanim = false;  // an Animator with boolean parameters, else clip animation
        engine::Handle<engine::Transform> objectWithAnims;  // the animated model (this object when unset)
        std::shared_ptr<engine::AnimClip> shootAnim, idleAnim, walkAnim, runAnim;
        float walkAnimSpeed = 1;
        float runAnimSpeed = 1;
        float shootAnimSpeed = 1;
        float idleYaw = 0;    // degrees the model turns standing, and moving
        float movingYaw = 0;
        template <class V>
        static void fields(V&& v) {
            v("footSteps", &Body::footSteps);
            v("footStepVol", &Body::footStepVol);
            v("walkStepTime", &Body::walkStepTime);
            v("runStepTime", &Body::runStepTime);
            v("useMecanim", &Body::useMecanim);
            v("objectWithAnims", &Body::objectWithAnims);
            v("shootAnim", &Body::shootAnim);
            v("idleAnim", &Body::idleAnim);
            v("walkAnim", &Body::walkAnim);
            v("runAnim", &Body::runAnim);
            v("walkAnimSpeed", &Body::walkAnimSpeed);
            v("runAnimSpeed", &Body::runAnimSpeed);
            v("shootAnimSpeed", &Body::shootAnimSpeed);
            v("idleYaw", &Body::idleYaw);
            v("movingYaw", &Body::movingYaw);
        }
    };
    // Perception and attack.
    struct Combat {
        float eyeHeight = 0.4f;      // metres above the object's origin
        float shootRange = 15;       // metres
        float attackRange = 30;
        float listenRange = 30;
        float sneakRangeMod = 0.4f;  // share of the range at which a crouching player is noticed
        float shootAngle = 3;        // degrees off the target that still shoot
        float delayShootTime = 0.35f;
        float shotDuration = 0;
        float randShotDelay = 0.75f;
        template <class V>
        static void fields(V&& v) {
            v("eyeHeight", &Combat::eyeHeight);
            v("shootRange", &Combat::shootRange);
            v("attackRange", &Combat::attackRange);
            v("listenRange", &Combat::listenRange);
            v("sneakRangeMod", &Combat::sneakRangeMod);
            v("shootAngle", &Combat::shootAngle);
            v("delayShootTime", &Combat::delayShootTime);
            v("shotDuration", &Combat::shotDuration);
            v("randShotDelay", &Combat::randShotDelay);
        }
    };
    Role role;
    Movement movement;
    Route route;
    Voice voice;
    Body body;
    Combat combat;
    bool drawDebugGizmos = false;  // draws the sight lines

    // --- run-time state ---
    bool spawned = false;
    bool playerAttacked = false;
    float attackedTime = -16;
    bool damaged = false;
    float speedAmt = 1;
    float lastRunTime = 0;
    engine::Vec3 startPosition{0.f};
    engine::Vec3 upVec{0, 1, 0};
    float spawnTime = 0;
    engine::Handle<engine::Transform> curWayPoint;
    bool countBackwards = false;
    bool orderedMove = false;
    float commandedTime = 0;
    float talkedTime = 0;
    engine::Handle<engine::AudioSource> vocalFx;
    float jokePlaying = 0;
    int jokeCount = 0;
    float lastTauntTime = 0;
    bool alertTaunt = false;
    engine::Handle<engine::AudioSource> footstepsFx;
    float stepInterval = -1;
    engine::Handle<engine::Animator> AnimatorComponent;
    engine::Handle<engine::LegacyAnimation> AnimationComponent;
    float yawAmt = 0;
    float attackRangeAmt = 30;
    int searchMask = 0;
    engine::Handle<engine::Transform> target;
    engine::Handle<AI> TargetAIComponent;
    float targetEyeHeight = 0;
    engine::Vec3 targetPos{0.f};
    float targetDistance = 0;
    engine::Vec3 targetDirection{0.f};
    bool targetVisible = false;
    bool sightBlocked = false;
    bool playerIsBehind = false;
    bool pursueTarget = false;
    engine::Vec3 lastVisibleTargetPosition{0.f};
    std::vector<AIHitRecord> hits;
    AIHitRecord attackHit;
    float timeout = 0;
    bool heardPlayer = false;
    bool heardTarget = false;
    float attackTime = -16;
    bool attackFinished = true;
    bool turning = false;
    bool cancelRotate = false;
    bool headshotReceived = false;
    int sightCasts = 0;  // casts made by CanSeeTarget since creation (tests, benchmarks)

    // Raised by BroadcastDeathMsg with this NPC as sender.
    engine::Event<AI*> Died;
    // Raised when the spawn chance removes this NPC on its first frame (no death, no kill), so
    // whoever marked it (a minimap marker) can let go of it.
    engine::Event<AI*> Removed;

    // --- set-up and death (ai.cpp) ---
    // Starts the behaviour: watch, patrol or hunt. An NPC off the navigation mesh logs it and
    // stays inert.
    void SpawnNPC();
    // Clears the target and takes the new faction.
    void ChangeFaction(Faction factionChange);
    // Raises Died (with this NPC) when anyone listens; otherwise does nothing.
    void BroadcastDeathMsg();

    // --- perception (ai_perception.cpp) ---
    // Decides whether the target is seen, whether the player or a fighting NPC is heard, and
    // whether to aim at the player's body or peeking head. Writes the perception fields.
    void CanSeeTarget();
    // Runs after the target (unless a shot cycle runs); drops a target that is gone.
    void SearchTarget();

    // --- watch, patrol and travel (ai_travel.cpp) ---
    // Heads the agent for `position` at speedAmt (nothing while a shot cycle runs).
    void TravelToPoint(const engine::Vec3& position);
    // The waypoint after the one at 0-based `curWaypointNumber`, walking the route back and forth.
    engine::Transform* PickNextWaypoint(engine::Transform* currentWaypoint, int curWaypointNumber);
    // A commanded move: the running watch or patrol routine heads for `position` on its next tick.
    void GoToPosition(const engine::Vec3& position, bool runToPos);
    // The player used this NPC: a friendly that follows on use toggles following (and jokes
    // after many quick uses).
    void CommandNPC();
    // The player's use ray: a friendly that follows on use (and is enabled) takes the command;
    // true when it did.
    bool Use() override;
    engine::Routine StandWatch();
    engine::Routine Patrol();

    // --- attack, shooting and turning (ai_attack.cpp) ---
    engine::Routine AttackTarget();
    engine::Routine Shoot();
    // Turns towards `position` (or the target while attacking) for at most turnTimer seconds.
    engine::Routine RotateTowards(engine::Vec3 position, float rotationSpeed, float turnTimer, bool attacking);
    engine::Routine UpdateModelYaw();

    // --- locomotion (ai_locomotion.cpp) ---
    // Maps a travel speed to the animation state and the footstep period.
    void SetSpeed(float speed);
    engine::Routine PlayFootSteps();

    // --- what the NPC's weapon and the tests ask ---
    bool TargetIsPlayer() const;
    bool TargetIsLeanObject() const;
    // The target is an NPC whose AI is set, enabled and alive (hit points above 0).
    bool TargetNpcValid() const;
    // Hit points at or below 0 (a dead NPC that stayed standing without a dead body).
    bool IsDead() const;
    // Sight and shots pass through trigger volumes, except the player's peeking head (a trigger
    // on layer 20): drops the other trigger hits of a cast.
    static void DropTriggerHits(std::vector<engine::RaycastHit>& hits);
    // A running routine of each kind (empty when none runs).
    engine::RoutineHandle behaviourRoutine() const { return behaviourRoutine_; }
    engine::RoutineHandle attackRoutine() const { return attackRoutine_; }
    engine::RoutineHandle shootRoutine() const { return shootRoutine_; }

protected:
    void onEnable() override;
    void onStart() override;
    void onLateTick() override;  // the sight lines of drawDebugGizmos

private:
    // ai.cpp
    void TakePlayerReferences();
    void StartBehaviour(engine::Routine r);
    engine::Transform* LeanTransform() const;
    float PlayerEyeHeight() const;  // the player capsule's height × 0.25
    engine::Vec3 EyePoint() const;
    float Now() const;
    // ai_travel.cpp
    void RefreshRange();
    void IgnorePlayerCollision();
    bool LookForTarget();  // true: engage (start the attack routine and wait for it)
    void Halt();
    void FollowPlayer();
    void PlayReply(const std::shared_ptr<engine::AudioClip>& clip, float spatialBlend);
    // ai_attack.cpp
    void StartRotateTowards(const engine::Vec3& position, float rotationSpeed, float turnTimer, bool attacking);
    void StopAgent();
    // ai_locomotion.cpp
    // The idle pose of enabling (always) and halting (the animator's Idle only once no shot
    // cycle runs and the last shot is 2 s old).
    void IdlePose(bool always);
    void SetAnimBool(const char* name, bool value);
    void CrossFade(const std::shared_ptr<engine::AnimClip>& clip, float fadeLength = -1.f);

    engine::RoutineHandle behaviourRoutine_{};  // StandWatch or Patrol, or the hunt's AttackTarget
    engine::RoutineHandle attackRoutine_{};
    engine::RoutineHandle shootRoutine_{};
    engine::RoutineHandle rotateRoutine_{};
    engine::RoutineHandle yawRoutine_{};
    engine::RoutineHandle footstepRoutine_{};
    bool replanning_ = false;  // the last travel replaced a path the agent was following
    // Kept by the patrol routine across its ticks.
    engine::Vec3 patrolPoint_{0.f};
    float patrolDistance_ = 0;
    int patrolIndex_ = -1;
};

void registerAITypes();

}  // namespace game

namespace engine {
// A hit record in data and on the console: {"point", "normal", "distance", "collider"}.
template <>
struct Codec<game::AIHitRecord> {
    static bool read(const Json& j, game::AIHitRecord& out, FieldContext& c);
    static void write(const game::AIHitRecord& v, Json& j);
};
}  // namespace engine
