#include "game/combat/receiver_calls.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/data/reflect.h"
#include "game/combat/breakable_object.h"
#include "game/combat/mine_explosion.h"

namespace game::receivers {

namespace {
// Method calls by name report argument faults here; the arguments are ours, so a fault is a
// programming error worth a log line, never a crash.
class CallContext : public engine::FieldContext {
public:
    void error(const std::string& m) override { engine::Log::error("receiver call: " + m); }
    void push(std::string_view) override {}
    void pop() override {}
    void resolveObject(const std::string&, std::function<std::string(engine::GameObject*)> apply) override {
        apply(nullptr);
    }
    std::shared_ptr<engine::Resource> loadResource(std::type_index, const std::string&) override { return nullptr; }
};
}  // namespace

bool callByName(engine::GameObject& go, const char* typeName, const char* method, float value) {
    auto& reg = engine::TypeRegistry::instance();
    const engine::TypeInfo* type = reg.find(typeName);
    if (!type) return false;
    const engine::MethodInfo* m = reg.method(*type, method);
    if (!m) return false;
    for (const auto& c : go.allComponents()) {
        if (!type->isInstance(*c)) continue;
        nlohmann::json args = nlohmann::json::array({value});
        nlohmann::json result;
        CallContext ctx;
        m->call(*c, args, result, ctx);
        return true;
    }
    return false;
}

bool damageFirstProp(engine::GameObject& go, float damage) {
    if (auto* b = go.component<BreakableObject>()) {
        b->ApplyDamage(damage);
        return true;
    }
    if (callByName(go, "ExplosiveObject", "ApplyDamage", damage)) return true;
    if (auto* m = go.component<MineExplosion>()) {
        m->ApplyDamage(damage);
        return true;
    }
    return false;
}

}  // namespace game::receivers
