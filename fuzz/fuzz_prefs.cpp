// The preference file: whatever bytes are at the path, the store either loads them or sets the
// file aside and starts empty; what it then saves loads again, value for value.
#include <cstdlib>
#include <filesystem>

#include "engine/platform/prefs_store.h"
#include "fuzz/support.h"

namespace {
bool same(const engine::PrefsStore::Entry& a, const engine::PrefsStore::Entry& b) {
    return a.key == b.key && a.kind == b.kind && a.intValue == b.intValue && a.stringValue == b.stringValue &&
           (a.floatValue == b.floatValue || (a.floatValue != a.floatValue && b.floatValue != b.floatValue));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    namespace fs = std::filesystem;
    static const std::string dir = fuzz::scratchFile("prefs");
    fs::remove_all(dir);  // files set aside by the last input
    fs::create_directories(dir);
    const std::string file = dir + "/prefs.json";
    fuzz::writeFile(file, fuzz::text(data, size));

    engine::PrefsStore s;
    s.open(file);
    const auto loaded = s.entries();
    if (!s.save()) std::abort();  // a regular file in a writable folder
    engine::PrefsStore again;
    if (!again.open(file)) std::abort();  // a save is never set aside
    const auto reread = again.entries();
    if (reread.size() != loaded.size()) std::abort();
    for (size_t i = 0; i < loaded.size(); ++i)
        if (!same(loaded[i], reread[i])) std::abort();
    return 0;
}
