// The scene and template loader: the input is read as a scene file and as a template file.
// A faulty file fails with errors and leaves no object behind; a good template instantiates.
#include <cstdlib>

#include "engine/core/random.h"
#include "engine/data/loader.h"
#include "fuzz/support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    engine::Random::seed(1);
    const std::string_view text = fuzz::text(data, size);
    engine::World w;
    engine::LoadResult scene = engine::loadSceneJson(w, text, "fuzz-scene.json");
    if (scene.ok != scene.errors.empty()) std::abort();
    if (!scene.ok && w.objectCount() != 0) std::abort();  // all or nothing

    engine::LoadResult r;
    auto t = engine::Template::fromJson(text, "fuzz-template.json", &r);
    if (bool(t) != r.ok || r.ok != r.errors.empty()) std::abort();
    if (t) {
        engine::GameObject& a = engine::instantiate(*t);
        engine::instantiate(*t, engine::Vec3(1, 2, 3), engine::Quat(1, 0, 0, 0), &a.transform());
    }
    return 0;
}
