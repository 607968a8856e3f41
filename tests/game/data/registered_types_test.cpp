// Every type the engine and the game register answers each field name once: a group member or a
// field that took another's name would leave one of them out of reach of data and the console.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/data/reflect.h"
#include "engine/runtime/engine_types.h"
#include "game/game_types.h"

TEST(RegisteredTypes, EveryFieldNameIsTakenOnce) {
    engine::registerEngineTypes();
    game::registerGameTypes();
    engine::TypeRegistry& reg = engine::TypeRegistry::instance();
    const std::vector<const engine::TypeInfo*> types = reg.allTypes();
    ASSERT_NE(reg.find("AI"), nullptr);  // the game's types are among them
    for (const engine::TypeInfo* t : types) {
        SCOPED_TRACE(t->name);
        std::set<std::string> seen;
        for (const engine::FieldInfo* f : reg.allFields(*t)) EXPECT_TRUE(seen.insert(f->name).second) << f->name;
        for (const engine::FieldInfo& g : t->groups) EXPECT_TRUE(seen.insert(g.name).second) << g.name;
    }
}
