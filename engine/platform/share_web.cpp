// The browser build's share bridge: the browser's share sheet (navigator.share) where it has
// one, with the picture as a file where it takes files; otherwise the picture is downloaded
// (and a text without a picture goes to the clipboard). The sheet needs the player's touch: the
// share button's tap, a frame before, still counts as one for the browser.
#include <emscripten.h>

#include "engine/core/log.h"
#include "engine/platform/share.h"

namespace engine {

namespace {

// $0 text, $1 subject, $2 picture path in the in-memory file system ("" for none), $3 type.
EM_JS(void, td_share, (const char* textPtr, const char* subjectPtr, const char* picturePtr), {
    var text = UTF8ToString(textPtr), subject = UTF8ToString(subjectPtr), picture = UTF8ToString(picturePtr);
    var file = null;
    if (picture) {
        try {
            var bytes = FS.readFile(picture);
            var name = picture.split('/').pop() || 'Screenshot.png';
            file = new File([bytes], name, {type: 'image/png'});
        } catch (e) {
            console.warn('towndefuse: share: no picture at ' + picture);
        }
    }
    function download() {
        if (!file) {
            if (navigator.clipboard && navigator.clipboard.writeText) navigator.clipboard.writeText(text).catch(function() {});
            return;
        }
        var url = URL.createObjectURL(file);
        var a = document.createElement('a');
        a.href = url;
        a.download = file.name;
        document.body.appendChild(a);
        a.click();
        a.remove();
        setTimeout(function() { URL.revokeObjectURL(url); }, 10000);
    }
    var data = {title: subject, text: text};
    if (file) data.files = [file];
    if (navigator.share && (!navigator.canShare || navigator.canShare(data))) {
        navigator.share(data).catch(function(e) {
            // The player closed the sheet: nothing to do. Anything else: fall back.
            if (!e || e.name !== 'AbortError') download();
        });
    } else {
        download();
    }
    if (Module.onShare) Module.onShare({text: text, subject: subject, picture: !!file});
});

class WebShareBridge : public ShareBridge {
protected:
    void present(const SharedIntent& s) override {
        constexpr std::string_view kFile = "file://";
        std::string picture = s.stream.rfind(kFile, 0) == 0 ? s.stream.substr(kFile.size()) : std::string();
        Log::info("Share through the browser (" + s.type + "): " + s.text + (picture.empty() ? "" : " [image " + picture + "]"));
        td_share(s.text.c_str(), s.subject.empty() ? s.chooserTitle.c_str() : s.subject.c_str(), picture.c_str());
    }
};

}  // namespace

std::unique_ptr<ShareBridge> makeWebShareBridge() { return std::make_unique<WebShareBridge>(); }

}  // namespace engine
