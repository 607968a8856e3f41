/*
 * Takes screenshot requests from the platform kit and turns pixels into PNG files. The installed
 * backend puts each request in the running world's queue, to be collected with take() once there
 * is a picture. Requests still queued at endFrame are logged and dropped.
 */
#include "engine/render/screen_capture.h"

#include <stb/stb_image_write.h>

#include <filesystem>
#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/platform/screen_capture.h"
#include "engine/render/renderer.h"

namespace engine {

bool isPlainFileName(const std::string& name) {
    if (name.empty() || name.size() > 128 || name[0] == '.') return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                  c == '.' || c == ' ';
        if (!ok) return false;
    }
    return name.find("..") == std::string::npos;
}

void ScreenCaptureQueue::endFrame(World&) {
    for (const auto& p : pending_) Log::warning(fmt::format("screenshot '{}' not written: no frame was drawn", p));
    pending_.clear();
}

bool writePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height, std::string* error) {
    // Widened before multiplying so large sizes cannot overflow int: 1920 x 1080 needs 8294400
    // bytes. A longer buffer passes and its tail is ignored.
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) {
        if (error) *error = "no pixels to write";
        return false;
    }
    // Into a folder that is there: a path that names a missing one is a mistake to report, not a
    // reason to make folders.
    std::error_code ec;
    const auto parent = std::filesystem::path(path).parent_path();
    // A bare file name has an empty parent and skips this test; with ec, a failed lookup counts as
    // missing instead of throwing.
    if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) {
        if (error) *error = fmt::format("cannot write PNG '{}': the folder {} does not exist", path, parent.string());
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        if (error) *error = fmt::format("cannot write PNG '{}'", path);
        return false;
    }
    return true;
}

namespace {
const void* gOwner = nullptr;
}

void installCaptureBackend(const void* owner) {
    gOwner = owner;
    // The world is looked up on each request, not captured. True means queued, not yet written.
    ScreenCapture::setBackend([](const std::string& file, std::string& error) {
        World* w = World::currentOrNull();
        if (!w || !w->findSystem<Renderer>()) {
            error = "no renderer draws the running world";
            return false;
        }
        w->system<ScreenCaptureQueue>().add(file);
        return true;
    });
}

void releaseCaptureBackend(const void* owner) {
    // When a newer owner has installed itself, the older one's release must leave that backend in
    // place.
    if (gOwner != owner) return;
    gOwner = nullptr;
    ScreenCapture::setBackend({});
}

}  // namespace engine
