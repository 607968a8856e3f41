#pragma once
// OrvObjectPool: the scene's pool of reusable objects (bullet marks, impacts, pooled
// explosives). A singleton reached through `instance`. Each entry of `objRegistry` holds a
// template and `poolSize` copies made at start-up (lazily on first use otherwise), parked
// inactive under the pool's own transform. Entry 0 is never used: an object's pool index 0
// means "not pooled".
//
// Data: "objRegistry": [ null, { "prefab": "Templates/...", "poolSize": 8,
//                                "ignorePlayerCollision": true }, ... ]
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/data/reflect.h"

namespace engine {
class Template;
}

namespace game {

struct MultiDimensionalPool {
    std::shared_ptr<engine::Template> prefab;
    int poolSize = 0;
    int nextActive = 0;
    bool ignorePlayerCollision = false;
    std::vector<engine::Handle<engine::GameObject>> pooledObjs;
};

class OrvObjectPool : public engine::Component {
public:
    static engine::Handle<OrvObjectPool> instance;

    engine::Handle<engine::Transform> myTransform;
    std::vector<MultiDimensionalPool> objRegistry;

    // Takes the entry's next object (round robin, the oldest goes first), unparents it, places
    // and activates it. A pooled object destroyed with something it was stuck to is remade.
    // Null for an unknown or empty entry.
    engine::GameObject* SpawnPooledObj(int objRegIndex, const engine::Vec3& position, const engine::Quat& rotation);
    // Parks `obj` under the pool, inactive, and returns it. An index or object that does not
    // belong to the pool is refused (logged, null, the object untouched).
    engine::GameObject* RecyclePooledObj(int objRegIndex, engine::GameObject* obj);

protected:
    void onCreate() override;
    void onStart() override;
    void onDestroy() override;

private:
    void fill(int index);
    engine::GameObject* make(MultiDimensionalPool& entry);
};

void registerObjectPoolTypes();

}  // namespace game

namespace engine {
template <>
struct Codec<game::MultiDimensionalPool> {
    static bool read(const Json& j, game::MultiDimensionalPool& out, FieldContext& c);
    static void write(const game::MultiDimensionalPool& v, Json& j);
};
}  // namespace engine
