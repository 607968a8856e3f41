/*
 * Fills a label with the stored mission number. Show leaves the label as it was while the text or
 * the Prefs instance is missing, so the first-frame call makes up for a creation call that came
 * too early.
 */
#include "game/app/level_text.h"

#include <string>

#include "engine/data/reflect.h"
#include "engine/ui/text.h"
#include "game/app/prefs.h"

namespace game {

void LevelText::onCreate() {
    text = component<engine::Text>();
    Show();
}

void LevelText::onStart() { Show(); }

void LevelText::Show() {
    engine::Text* t = text.get();
    Prefs* prefs = Prefs::Instance();
    if (t && prefs) t->text = "Level: " + std::to_string(prefs->CurrentLevel());
}

void registerLevelTextTypes() {
    engine::TypeRegistry::instance().add<LevelText>("LevelText").state("text", &LevelText::text);
}

}  // namespace game
