#include "fuzz/support.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/data/resources.h"
#include "engine/platform/app_paths.h"
#include "engine/platform/prefs_store.h"
#include "engine/runtime/engine_types.h"
#include "game/game_types.h"

namespace fuzz {

namespace fs = std::filesystem;

namespace {
std::string g_root;

void removeRoot() {
    std::error_code ec;
    if (!g_root.empty()) fs::remove_all(g_root, ec);
}
}  // namespace

void setUp() {
    if (!g_root.empty()) return;
    // Scratch files in memory where there is a memory file system: the preference store syncs
    // every save to disk.
    std::error_code ec;
    fs::path tmp = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (tmp / "td-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    g_root = pattern;
    std::atexit(removeRoot);
    fs::copy(fs::path(TD_SOURCE_DIR) / "data", fs::path(g_root) / "data", fs::copy_options::recursive);

    engine::Log::setPrintEnabled(false);
    // The log keeps its newest 20,000 lines in memory. Filled up front, each input's lines
    // replace old ones, so libFuzzer's leak check sees as many frees as allocations.
    for (int i = 0; i < 20000; ++i) engine::Log::debug("fuzz: filler line of a realistic length for the log");
    engine::registerEngineTypes();
    game::registerGameTypes();
    engine::Random::seed(1);
    engine::PrefsStore::instance().openInMemory();
    // Inputs may clear or capture the share screenshot under any name: in the scratch folder,
    // never the player's data folder.
    engine::AppPaths::setPersistentDataPath(g_root + "/appdata");
    engine::Resources::setDataRoot(dataDir());
}

const std::string& dataDir() {
    static std::string d;
    if (d.empty()) d = g_root + "/data";
    return d;
}

std::string scratchFile(const std::string& name) { return g_root + "/" + name; }

void writeFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

}  // namespace fuzz
