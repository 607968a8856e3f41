#include "engine/platform/persistent_storage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdlib>
#include <memory>

// The page's side is engine/platform/web/storage.pre.js (Module.tdStorage); a build without it
// (the headless game for node) keeps its files where they are.
EM_JS(void, td_storage_flush, (), {
    if (Module.tdStorage) Module.tdStorage.flush();
});
EM_JS(int, td_storage_stored, (), { return !Module.tdStorage || Module.tdStorage.stored() ? 1 : 0; });
EM_JS(char*, td_storage_error, (), {
    var text = (Module.tdStorage && Module.tdStorage.lastError) || "";
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});

namespace engine::PersistentStorage {

void flush() { td_storage_flush(); }
bool stored() { return td_storage_stored() != 0; }
std::string lastError() {
    std::unique_ptr<char, decltype(&std::free)> text(td_storage_error(), &std::free);
    return text ? std::string(text.get()) : std::string();
}

}  // namespace engine::PersistentStorage

#else

namespace engine::PersistentStorage {

void flush() {}
bool stored() { return true; }
std::string lastError() { return {}; }

}  // namespace engine::PersistentStorage

#endif
