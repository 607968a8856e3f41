/*
 * Spawns a pet beside the player, marks it on the minimap and guides it to the bomb. onStart finds
 * the player and the bomb, SpawnPet fills the pet handles, and CheckPetDistanceCo then polls
 * distances and gives orders through the PetController. petStopped and petReachedTarget carry the
 * state from one check to the next.
 */
#include "game/pet/pet_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/loader.h"
#include "engine/data/reflect.h"
#include "engine/platform/minimap.h"
#include "engine/ui/sprite.h"
#include "game/explosives/bomb.h"
#include "game/pet/pet_controller.h"
#include "game/player/fps_player.h"

namespace game {

using engine::Vec3;

namespace {
constexpr float kFirstOrderDelay = 2;    // seconds before the pet sets off
constexpr float kCheckInterval = 0.5f;   // seconds between two distance checks
constexpr float kMarkerSize = 20;
}  // namespace

// Found at creation so that SpawnPet, called from onStart, can already place the marker.
void PetManager::onCreate() { miniMap = engine::Minimap::find(world(), 0); }

// Returns false and leaves `out` untouched once the bomb is gone, so callers must test the result
// before they use the position.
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
    // Leaving here starts no routine, so the handles of the pet stay empty.
    if (!player || !bomb || !petPrefab) {
        engine::Log::warning(std::string("PetManager: no pet in this scene (") +
                             (!petPrefab ? "no petPrefab" : !player ? "no player" : "no bomb") + ")");
        return;
    }
    SpawnPet();
    PetController* controller = petController.get();
    if (!controller) return;
    // Off to the bomb after a moment, then kept at the player's pace.
    Vec3 to;
    if (BombPosition(to)) controller->GoToPosition(to, kFirstOrderDelay, true);
    // The routine waits before it looks, so the first check comes half a second from now, while
    // the first order is still pending.
    startRoutine(CheckPetDistanceCo(kCheckInterval));
}

void PetManager::SpawnPet() {
    FPSPlayer* p = player.get();
    if (!p || !petPrefab) return;
    engine::GameObject& go = engine::instantiate(*petPrefab, p->transform().position(), engine::Quat(1, 0, 0, 0));
    pet = &go;
    // The controller may sit on a child of the template. Without one the pet still gets its
    // marker, but onStart gives it no orders.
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

engine::Routine PetManager::CheckPetDistanceCo(float checkInterval) {
    while (!petReachedTarget) {
        co_await engine::waitSeconds(checkInterval);
        engine::GameObject* p = pet.get();
        PetController* controller = petController.get();
        // A destroyed pet ends the routine for good; nothing here starts it again.
        if (!p || !controller) co_return;
        const Vec3 at = p->transform().position();
        if (FPSPlayer* pl = player.get()) {
            const float d = engine::math::distance(at, pl->transform().position());
            // petStopped lets each order go out once per crossing, not at every check. With a
            // limit of 12, a distance of 12 stops the pet and 11.9 sends it on.
            if (d >= stopDistanceFromPlayer && !petStopped) {
                controller->StopMovement();
                petStopped = true;
            } else if (d < stopDistanceFromPlayer && petStopped) {
                Vec3 to;
                if (BombPosition(to)) controller->GoToPosition(to, 0, true);
                petStopped = false;
            }
        }
        Vec3 target;
        // Tested after the player's distance, so an arrival overrides an order to run on given in
        // the same pass. It also counts while the pet waits, and setting petReachedTarget ends the
        // loop.
        if (BombPosition(target) && engine::math::distance(at, target) <= stopDistanceBeforeTarget) {
            controller->StopMovement();
            petReachedTarget = true;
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
        .state("miniMap", &P::miniMap)
        .state("miniMapPetItem", &P::miniMapPetItem);
}

}  // namespace game
