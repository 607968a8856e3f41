#include "game/pet/pet_manager.h"

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/loader.h"
#include "engine/data/reflect.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/physics.h"
#include "engine/platform/minimap.h"
#include "engine/ui/sprite.h"
#include "game/explosives/bomb.h"
#include "game/npc/walking_route.h"
#include "game/pet/pet_controller.h"
#include "game/player/fps_player.h"
#include "game/rules/rules.h"

namespace game {

using engine::Vec3;

namespace {
constexpr float kFirstOrderDelay = 2;    // seconds before the pet sets off
constexpr float kCheckInterval = 0.5f;   // seconds between two distance checks
constexpr float kMarkerSize = 20;
constexpr float kPetEyeHeight = 0.5f;  // metres above its feet
constexpr float kPlayerEyeAboveCentre = 0.7f;  // the player's eyes above his capsule's centre
constexpr float kProgress = 0.5f;      // metres nearer its goal that count as progress
constexpr float kPutBackMin = 3;       // metres along its path a stuck pet may be put
constexpr float kPutBackMax = 12;
}  // namespace

void PetManager::onCreate() { miniMap = engine::Minimap::find(world(), 0); }

bool PetManager::BombPosition(Vec3& out) const {
    Bomb* b = bomb.get();
    if (!b) return false;
    engine::GameObject* body = b->body.get();
    out = body ? body->transform().position() : b->transform().position();
    return true;
}

void PetManager::onStart() {
    // The player and the bomb the pet leads to; without them no pet.
    player = world().findComponent<FPSPlayer>();
    bomb = world().findComponent<Bomb>();
    if (!player || !bomb || !petPrefab) {
        engine::Log::warning(std::string("PetManager: no pet in this scene (") +
                             (!petPrefab ? "no petPrefab" : !player ? "no player" : "no bomb") + ")");
        return;
    }
    BeginGuidance();
}

void PetManager::BeginGuidance() {
    if (checkRoutine_) stopRoutine(checkRoutine_);
    if (engine::Minimap* map = miniMap.get()) map->destroyItem(miniMapPetItem.get());
    if (engine::GameObject* old = pet.get()) world().destroy(*old);
    pet = {};
    petController = {};
    petReachedTarget = petStopped = petReturning = false;
    petRepaths = petPutBack = 0;
    SpawnPet();
    PetController* controller = petController.get();
    if (!controller) return;
    // Off to the bomb after a moment, then kept at the player's pace.
    Vec3 to;
    if (BombPosition(to)) {
        controller->GoToPosition(to, kFirstOrderDelay, true);
        goal_ = to;
    }
    checkRoutine_ = startRoutine(CheckPetDistanceCo(kCheckInterval));
}

void PetManager::SpawnPet() {
    FPSPlayer* p = player.get();
    if (!p || !petPrefab) return;
    engine::GameObject& go = engine::instantiate(*petPrefab, p->transform().position(), engine::Quat(1, 0, 0, 0));
    pet = &go;
    petController = go.componentInChildren<PetController>(true);
    if (!petController)
        engine::Log::warning("PetManager: the pet template '" + go.name() + "' has no PetController; it stays put");
    if (engine::Minimap* map = miniMap.get()) {
        engine::MinimapItemDesc desc;
        desc.target = &go.transform();
        desc.size = kMarkerSize;
        desc.color = petIconClr;
        desc.icon = petIcon;
        desc.effect = engine::MinimapEffect::None;
        engine::MinimapItem& item = map->createItem(desc);
        miniMapPetItem = &item;
        item.setOffscreenSize(kMarkerSize);
    }
}

Vec3 PetManager::PlayerEye() const {
    // His head, wherever a third-person camera may hang.
    const FPSPlayer* pl = player.get();
    return pl ? pl->transform().position() + Vec3(0, kPlayerEyeAboveCentre, 0) : Vec3(0.f);
}

bool PetManager::PlayerCanSee(const Vec3& petFeet) const {
    if (!player) return false;
    return !engine::Physics::linecast(PlayerEye(), petFeet + Vec3(0, kPetEyeHeight, 0), nullptr, mask::BlastCover,
                                      engine::QueryTriggers::Ignore);
}

void PetManager::SendPet(const Vec3& to) {
    if (PetController* controller = petController.get()) controller->GoToPosition(to, 0, true);
    goal_ = to;
    bestLeft_ = 1e9f;
    progressTime_ = float(world().clock().time);
}

void PetManager::Unstick(const Vec3& to) {
    engine::GameObject* p = pet.get();
    PetController* controller = petController.get();
    if (!p || !controller) return;
    const float now = float(world().clock().time);
    progressTime_ = now;
    bestLeft_ = 1e9f;
    if (petRepaths == petPutBack) {  // first a fresh path
        ++petRepaths;
        if (engine::NavMeshAgent* agent = controller->petNavAgent.get()) agent->resetPath();
        controller->GoToPosition(to, 0, true);
        return;
    }
    // Then a few metres further along the walking path, out of the player's sight both where
    // it stands and where it lands, on a spot the player can walk to.
    const Vec3 from = p->transform().position();
    if (PlayerCanSee(from)) return;
    std::vector<Vec3> path, back;
    if (!WalkingRoute(world(), from, to, path)) return;
    float walked = 0;
    for (size_t i = 1; i < path.size(); ++i) {
        const float leg = engine::math::distance(path[i - 1], path[i]);
        for (float u = 0.5f; u <= leg; u += 0.5f) {
            const float along = walked + u;
            if (along < kPutBackMin) continue;
            if (along > kPutBackMax) return;
            const Vec3 spot = path[i - 1] + (path[i] - path[i - 1]) * (u / leg);
            if (PlayerCanSee(spot)) continue;
            const FPSPlayer* pl = player.get();
            if (pl && !WalkingRoute(world(), pl->transform().position(), spot, back)) continue;
            engine::NavMeshAgent* agent = controller->petNavAgent.get();
            if (!agent || !agent->warp(spot)) return;
            ++petPutBack;
            controller->GoToPosition(to, 0, true);
            engine::Log::info("PetManager: the pet was stuck; put " + std::to_string(int(along)) + " m on along its path");
            return;
        }
        walked += leg;
    }
}

engine::Routine PetManager::CheckPetDistanceCo(float checkInterval) {
    lastSawPlayer = float(world().clock().time);
    progressTime_ = lastSawPlayer + kFirstOrderDelay;  // it sets off only then
    while (!petReachedTarget) {
        co_await engine::waitSeconds(checkInterval);
        engine::GameObject* p = pet.get();
        PetController* controller = petController.get();
        if (!p || !controller) co_return;
        const float now = float(world().clock().time);
        const Vec3 at = p->transform().position();
        Vec3 bombAt;
        const bool haveBomb = BombPosition(bombAt);
        if (FPSPlayer* pl = player.get()) {
            const Vec3 playerAt = pl->transform().position();
            const float d = engine::math::distance(at, playerAt);
            const bool sees = PlayerCanSee(at);
            if (sees) lastSawPlayer = now;
            const bool lost = !sees && now - lastSawPlayer >= lostSightTime && d > stopDistanceFromPlayer * 0.5f;
            if (lost) {
                // Back to where the player is, until it sees him again.
                if (!petReturning || engine::math::distance(goal_, playerAt) > 2) SendPet(playerAt);
                petReturning = true;
                petStopped = false;
            } else if (petReturning && sees) {
                petReturning = false;
                if (d >= stopDistanceFromPlayer) {
                    controller->StopMovement();
                    petStopped = true;
                } else if (haveBomb) {
                    SendPet(bombAt);
                }
            } else if (!petReturning && d >= stopDistanceFromPlayer && !petStopped) {
                controller->StopMovement();
                petStopped = true;
            } else if (!petReturning && d < stopDistanceFromPlayer && petStopped) {
                if (haveBomb) SendPet(bombAt);
                petStopped = false;
            }
        }
        if (haveBomb && engine::math::distance(at, bombAt) <= stopDistanceBeforeTarget) {
            controller->StopMovement();
            petReachedTarget = true;
            co_return;
        }
        // Progress towards where it goes, while it goes somewhere.
        if (!petStopped) {
            const float left = engine::math::distance(at, goal_);
            if (left < bestLeft_ - kProgress) {
                bestLeft_ = left;
                progressTime_ = now;
            } else if (now - progressTime_ >= stuckTime && left > stopDistanceBeforeTarget) {
                Unstick(goal_);
            }
        }
    }
}

void registerPetManagerTypes() {
    using P = PetManager;
    engine::TypeRegistry::instance()
        .add<PetManager>("PetManager")
        .field("petPrefab", &P::petPrefab)
        .field("stopDistanceFromPlayer", &P::stopDistanceFromPlayer)
        .field("stopDistanceBeforeTarget", &P::stopDistanceBeforeTarget)
        .field("petIcon", &P::petIcon)
        .field("petIconClr", &P::petIconClr)
        .state("player", &P::player)
        .state("bomb", &P::bomb)
        .state("pet", &P::pet)
        .state("petController", &P::petController)
        .state("petReachedTarget", &P::petReachedTarget)
        .state("petStopped", &P::petStopped)
        .field("lostSightTime", &P::lostSightTime)
        .field("stuckTime", &P::stuckTime)
        .state("petReturning", &P::petReturning)
        .state("lastSawPlayer", &P::lastSawPlayer)
        .state("petRepaths", &P::petRepaths)
        .state("petPutBack", &P::petPutBack)
        .state("miniMap", &P::miniMap)
        .state("miniMapPetItem", &P::miniMapPetItem);
}

}  // namespace game
