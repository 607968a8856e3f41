/*
 * Turns a capture name into a file path, creates the folder and hands the path to the one
 * registered function that writes the picture. The name and the backend are checked first, so a
 * refusal there leaves the disk untouched.
 */
#include "engine/platform/screen_capture.h"

#include <filesystem>
#include <system_error>

#include "engine/core/log.h"
#include "engine/platform/app_paths.h"

namespace engine {

namespace {
// Built on first use, so a backend can be registered even while other statics are still being
// initialised.
ScreenCapture::Backend& backend() {
    static ScreenCapture::Backend b;
    return b;
}
}  // namespace

void ScreenCapture::setBackend(Backend fn) { backend() = std::move(fn); }
bool ScreenCapture::hasBackend() { return static_cast<bool>(backend()); }

std::string ScreenCapture::resolve(const std::string& name) {
    namespace fs = std::filesystem;
    if (name.empty()) return "";
    fs::path p(name);
    // Compares whole path parts: "../a.png" is refused, while "a..b.png" passes.
    for (const auto& part : p)
        if (part == "..") return "";
    if (p.is_absolute()) return p.string();
    return (fs::path(AppPaths::persistentDataPath()) / p).string();
}

bool ScreenCapture::capture(const std::string& name) {
    std::string file = resolve(name);
    if (file.empty()) {
        Log::warning("Screen capture refused: bad file name '" + name + "'");
        return false;
    }
    if (!hasBackend()) {
        Log::warning("Screen capture of '" + file + "' failed: no renderer to capture from");
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    // For a folder that already exists create_directories returns false but leaves ec clear, so ec
    // is what gets tested.
    if (ec) {
        Log::warning("Screen capture of '" + file + "' failed: cannot create its folder (" + ec.message() + ")");
        return false;
    }
    std::string error;
    if (!backend()(file, error)) {
        Log::warning("Screen capture of '" + file + "' failed: " + (error.empty() ? "the renderer refused" : error));
        return false;
    }
    return true;
}

}  // namespace engine
