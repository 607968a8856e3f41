#pragma once
// ShareManager: hands a text, and optionally a screenshot, to the platform's share sheet through
// the engine's share bridge (a send intent wrapped in a chooser, started from the current
// activity). It can also capture the screen into the application's data folder, wait for the
// file, share it, delete it, and load it back as a picture for a button. The main menu's share
// button uses the text-only form; the screenshot operations are for screens that bind them.
//
// The screenshot is <persistent data folder>/<screenshotName>. The name must be a plain file
// name (no folder, no ".."), so nothing outside that folder is ever written, read or deleted;
// any other name is refused with one log line and the operations act as if no file existed.
//
// TakeAndShareScreenshot deletes the old file, asks for a capture (the renderer writes it after
// the frame is drawn) and polls once a frame. It waits in real time, so a stopped game clock
// (pause, result screens) does not hold it forever, and gives up after kScreenshotTimeout real
// seconds; a share whose file never landed goes out as text only, never pointing at a file that
// does not exist. A second call while one waits replaces it (one share sheet, the newer text).
//
// A survivor of the first scene; a later copy destroys its object.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace engine {
class Sprite;
}

namespace game {

class ShareManager : public engine::Component {
public:
    static ShareManager* Instance() { return instance.get(); }
    static constexpr float kScreenshotTimeout = 2.f;  // real seconds a capture is waited for

    std::string screenshotName = "Screenshot.png";

    // The screenshot file; "" when screenshotName is not a plain file name (logged).
    std::string ScreenshotPath() const;

    void TakeAndSaveScreenshot();
    void ClearScreenshot();  // a missing file is not an error
    // Shares `text` (followed by a line break and the store listing address when includeLink)
    // under the chooser title `subject`; with imagePath (an existing file) the picture goes with
    // it as "image/png", otherwise the intent is "text/plain". `url` is not used.
    void Share(const std::string& text, bool includeLink, const std::string& imagePath, const std::string& url,
               const std::string& subject);
    void TakeAndShareScreenshot(const std::string& text, bool includeLink, const std::string& url,
                                const std::string& subject);
    // The screenshot as a picture covering the whole texture, pivot in the centre; null when
    // there is no readable file.
    std::shared_ptr<engine::Sprite> GetShareBtnImage() const;
    // True when the file at `path` opens for reading and writing (it exists and is a file).
    static bool IsFileAvailable(const std::string& path);

protected:
    void onCreate() override;

private:
    friend void registerShareManagerTypes();
    engine::Routine ShareScreenshotCo(std::string text, bool includeLink, std::string url, std::string subject);
    engine::Handle<ShareManager> RegisteredInstance() const { return instance; }

    // State of the waiting share.
    float timeout = kScreenshotTimeout;
    float timer = 0;  // real seconds since the capture was asked for
    engine::RoutineHandle shareRoutine;

    static engine::Handle<ShareManager> instance;
};

void registerShareManagerTypes();

}  // namespace game
