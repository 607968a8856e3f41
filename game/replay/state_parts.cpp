/*
 * Registers four named parts of the game state, each a function that feeds chosen values of a
 * world into a hasher. The values go in by a fixed sequence, so changing which ones are added, or
 * their order, can change the hash of an unchanged game.
 */
#include "game/replay/state_parts.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/platform/prefs_store.h"
#include "engine/runtime/state_hash.h"
#include "game/mission/level_manager.h"
#include "game/npc/character_damage.h"
#include "game/npc/npc_attack.h"
#include "game/player/fps_player.h"
#include "game/weapons/weapon_behavior.h"

namespace game {

void registerStateParts() {
    using engine::StateHasher;
    using engine::World;
    // Components in scene order, inactive ones too (a weapon put away keeps its rounds).
    engine::registerStatePart("hitPoints", [](World& w, StateHasher& h) {
        for (FPSPlayer* p : w.findComponents<FPSPlayer>(true)) {
            h.add(p->hitPoints);
            h.add(p->isDead);
        }
        for (CharacterDamage* c : w.findComponents<CharacterDamage>(true)) h.add(c->hitPoints);
    });
    engine::registerStatePart("ammunition", [](World& w, StateHasher& h) {
        for (WeaponBehavior* wb : w.findComponents<WeaponBehavior>(true)) {
            h.add(wb->bulletsLeft);
            h.add(wb->ammo);
            h.add(wb->reloading);
        }
        // NPCs contribute the shots they have fired, not rounds left.
        for (NPCAttack* a : w.findComponents<NPCAttack>(true)) h.add(a->shotsFired);
    });
    engine::registerStatePart("cash", [](World& w, StateHasher& h) {
        // Cash is read from the preferences store, not from the world; a missing entry counts the
        // same as a stored 0.
        h.add(engine::PrefsStore::instance().getInt("Cash", 0));
        for (LevelManager* lm : w.findComponents<LevelManager>(true)) {
            h.add(lm->killCash);
            h.add(lm->headshotCash);
        }
    });
    engine::registerStatePart("mission", [](World& w, StateHasher& h) {
        h.add(std::string_view(w.activeScene()));
        h.add(engine::PrefsStore::instance().getInt("CurrentLevel", 0));
        for (LevelManager* lm : w.findComponents<LevelManager>(true)) {
            h.add(lm->currentLvl);
            h.add(lm->keyLocationsIdx);
            h.add(lm->missionConcluded);
            h.add(lm->triggersEntered);
            // Only whether each bomb routine is running goes in, not how far it has got.
            h.add(lm->isRoutineRunning(lm->bombTimerCo));
            h.add(lm->isRoutineRunning(lm->bombDefuseCo));
        }
    });
}

}  // namespace game
