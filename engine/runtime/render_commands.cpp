#include "engine/runtime/render_commands.h"

#include <filesystem>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/platform/screen_capture.h"
#include "engine/render/offscreen.h"
#include "engine/render/renderer.h"
#include "engine/render/screen_capture.h"
#include "engine/runtime/console.h"

namespace engine {

void registerRenderConsoleCommands() {
    registerConsoleCommand("screenshot", [](World& w, const Json& req, Json& answer, std::string& error) {
        auto f = req.find("file");
        if (f == req.end() || !f->is_string()) {
            error = "screenshot needs \"file\": a plain file name such as \"shot.png\"";
            return false;
        }
        std::string name = f->get<std::string>();
        if (!isPlainFileName(name)) {
            error = fmt::format("screenshot file '{}' must be a plain file name (letters, digits, '-', '_', '.', ' '; "
                                "no folders, no '..', no leading dot)", name);
            return false;
        }
        Renderer* r = w.findSystem<Renderer>();
        if (!r || !r->ok()) {
            error = "screenshot needs a renderer: run with a window, or headless with --screenshot";
            return false;
        }
        std::string path = ScreenCapture::resolve(name);
        if (path.empty()) {
            error = fmt::format("screenshot file '{}' is refused", name);
            return false;
        }
        // The game's own data folder is made on first use (a fresh install has none yet).
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        if (!writeScreenshot(w, path)) {
            error = fmt::format("screenshot '{}' could not be written (no frame drawn yet, or the folder is not writable)", path);
            return false;
        }
        answer["file"] = path;
        return true;
    });
    // What draws: the GL implementation, the frames drawn so far (and the frames that would have
    // drawn the same picture again, not drawn) and the quality they are drawn at (a browser
    // page's test asks it through the console bridge).
    registerConsoleCommand("renderer", [](World& w, const Json&, Json& answer, std::string& error) {
        Renderer* r = w.findSystem<Renderer>();
        if (!r || !r->ok()) {
            error = "no renderer: run with a window, or headless with --screenshot or --offscreen";
            return false;
        }
        answer["device"] = r->deviceName();
        answer["api"] = r->apiVersion();
        answer["frames"] = r->stats().frames;
        answer["skipped"] = r->stats().skipped;
        answer["quality"] = qualityName(r->quality());
        answer["setting"] = r->qualitySetting() == QualitySetting::Auto ? "auto" : qualityName(r->quality());
        return true;
    });
}

}  // namespace engine
