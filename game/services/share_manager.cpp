/*
 * Builds and sends the platform's share intent, and manages the one screenshot file that can go
 * with it. TakeAndShareScreenshot starts a routine that deletes the old file, asks for a capture,
 * polls with IsFileAvailable and ends in Share, which works equally well on its own for plain
 * text. The file operations get their path from ScreenshotPath, whose empty result means the name
 * was refused. The waiting routine keeps its progress in timeout and timer, which is enough
 * because one wait runs at a time.
 */
#include "game/services/share_manager.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/reflect.h"
#include "engine/platform/app_paths.h"
#include "engine/platform/screen_capture.h"
#include "engine/platform/share.h"
#include "engine/ui/sprite.h"
#include "game/app/singleton.h"
#include "game/services/app_store_manager.h"

namespace game {

namespace fs = std::filesystem;

engine::Handle<ShareManager> ShareManager::instance;

void ShareManager::onCreate() { claimInstance(*this, instance); }

namespace {
// One path component that names a file in the folder it is joined to.
bool isPlainFileName(const std::string& name) {
    // Both "." and ".." would pass the character test below, yet they name folders, so they are
    // refused here by value.
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos) return false;
    for (char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}
}  // namespace

std::string ShareManager::ScreenshotPath() const {
    if (!isPlainFileName(screenshotName)) {
        engine::Log::warning("ShareManager: screenshotName '" + screenshotName +
                             "' is not a plain file name; no screenshot is written, read or deleted");
        return "";
    }
    return (fs::path(engine::AppPaths::persistentDataPath()) / screenshotName).string();
}

void ShareManager::TakeAndSaveScreenshot() {
    // The path is asked for just to validate the name; the capture call itself is given the bare
    // name, not the joined path.
    if (ScreenshotPath().empty()) return;
    engine::ScreenCapture::capture(screenshotName);
}

void ShareManager::ClearScreenshot() {
    const std::string path = ScreenshotPath();
    if (path.empty()) return;
    std::error_code ec;
    // Only a file (or a link, which goes without its target): never a folder.
    const fs::file_status st = fs::symlink_status(path, ec);
    // A missing file leaves here silently, whether it is reported as an error or as a type that is
    // neither file nor link.
    if (ec || !(fs::is_regular_file(st) || fs::is_symlink(st))) return;
    // A false result without an error code means the file had already gone, which is no reason for
    // a warning.
    if (!fs::remove(path, ec) && ec) engine::Log::warning("ShareManager: cannot delete " + path + ": " + ec.message());
}

bool ShareManager::IsFileAvailable(const std::string& path) {
    if (path.empty()) return false;
    // Opening for both reading and writing, without truncation, neither creates a missing file nor
    // empties an existing one, so the test can be repeated while polling.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    return f.is_open();
}

void ShareManager::Share(const std::string& text, bool includeLink, const std::string& imagePath, const std::string&,
                         const std::string& subject) {
    std::string shared = text;
    if (includeLink) {
        // A text "Hi" becomes "Hi", a line break and the listing link.
        if (AppStoreManager* store = AppStoreManager::Instance()) shared += "\n" + store->StoreListingLink();
        else engine::Log::warning("ShareManager: no AppStoreManager, the text goes without the store link");
    }
    std::string image = imagePath;
    if (!image.empty() && !IsFileAvailable(image)) {
        engine::Log::warning("ShareManager: no picture at " + image + "; sharing the text only");
        // An empty image is what keeps the type at "text/plain" and leaves the stream extra out
        // below.
        image.clear();
    }

    engine::ShareBridge& bridge = engine::ShareBridge::instance();
    const engine::BridgeClass intentClass = bridge.findClass("android.content.Intent");
    const engine::BridgeValue intent = bridge.newObject(intentClass);
    bridge.call(intent, "setAction", {bridge.getStatic(intentClass, "ACTION_SEND")});
    std::string type = "text/plain";
    if (!image.empty()) {
        const engine::BridgeClass uriClass = bridge.findClass("android.net.Uri");
        const engine::BridgeValue uri = bridge.callStatic(uriClass, "parse", {"file://" + image});
        bridge.call(intent, "putExtra", {bridge.getStatic(intentClass, "EXTRA_STREAM"), uri});
        type = "image/png";
    }
    // Set after the picture has been dealt with, since the type depends on whether one is
    // attached.
    bridge.call(intent, "setType", {type});
    bridge.call(intent, "putExtra", {bridge.getStatic(intentClass, "EXTRA_TEXT"), shared});
    const engine::BridgeValue activity =
        bridge.getStatic(bridge.findClass(engine::ShareBridge::kActivityClass), "currentActivity");
    const engine::BridgeValue chooser = bridge.callStatic(intentClass, "createChooser", {intent, subject});
    bridge.call(activity, "startActivity", {chooser});
}

void ShareManager::TakeAndShareScreenshot(const std::string& text, bool includeLink, const std::string& url,
                                          const std::string& subject) {
    // The earlier wait has to end first: both would use the same timer and file, and each would
    // open its own share sheet.
    stopRoutine(shareRoutine);
    shareRoutine = startRoutine(ShareScreenshotCo(text, includeLink, url, subject));
}

// The strings are taken by value because the routine outlives the call that started it; references
// could dangle after the first wait.
engine::Routine ShareManager::ShareScreenshotCo(std::string text, bool includeLink, std::string url,
                                                std::string subject) {
    timeout = kScreenshotTimeout;
    timer = 0;
    const std::string path = ScreenshotPath();
    if (!path.empty()) {
        // The old picture must go before the capture is asked for, or the first look below would
        // find it and share it in place of the new one.
        ClearScreenshot();
        TakeAndSaveScreenshot();
    }
    // The first look is in the frame of the request; then once a frame, counting real time.
    while (!path.empty() && !IsFileAvailable(path) && timer < timeout) {
        co_await engine::nextFrame();
        // At a steady 60 frames per second the 2 second limit comes to about 120 looks.
        timer += world().clock().unscaledDeltaTime;
    }
    // The file is looked for once more, so a timeout and a refused name both hand Share an empty
    // image path and go out as text.
    Share(text, includeLink, IsFileAvailable(path) ? path : "", url, subject);
}

std::shared_ptr<engine::Sprite> ShareManager::GetShareBtnImage() const {
    const std::string path = ScreenshotPath();
    // No file gives null without a log line; a file that exists but cannot be loaded as a texture
    // is logged below.
    if (!IsFileAvailable(path)) return nullptr;
    std::string error;
    std::shared_ptr<engine::Texture> texture = engine::Texture::fromFile(path, &error);
    if (!texture) {
        engine::Log::warning("ShareManager: " + error);
        return nullptr;
    }
    return engine::Sprite::fromTexture(std::move(texture), {0.5f, 0.5f});
}

// Being a friend of the class is what lets this function name the private timeout, timer and
// RegisteredInstance.
void registerShareManagerTypes() {
    engine::TypeRegistry::instance()
        .add<ShareManager>("ShareManager")
        .property("instance", &ShareManager::RegisteredInstance, nullptr)
        .field("screenshotName", &ShareManager::screenshotName)
        .property("ScreenshotPath", &ShareManager::ScreenshotPath, nullptr)
        .state("timeout", &ShareManager::timeout)
        .state("timer", &ShareManager::timer)
        .method("TakeAndSaveScreenshot", &ShareManager::TakeAndSaveScreenshot)
        .method("ClearScreenshot", &ShareManager::ClearScreenshot)
        .method("Share", &ShareManager::Share)
        .method("TakeAndShareScreenshot", &ShareManager::TakeAndShareScreenshot);
}

}  // namespace game
