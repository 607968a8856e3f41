#pragma once
// The share bridge: the small class-by-name object model that sharing speaks, with exactly the
// classes and calls a send intent with a chooser needs, and nothing that runs anything else:
//   class "android.content.Intent": new(); setAction(s); setType(s); putExtra(key, value);
//       static fields ACTION_SEND, EXTRA_TEXT, EXTRA_STREAM, EXTRA_SUBJECT; static
//       createChooser(intent, title)
//   class "android.net.Uri": static parse(s)
//   class ShareBridge::kActivityClass: static field currentActivity; startActivity(intent)
// Unknown classes, methods, fields or wrong arguments log one line and give a null value.
// Starting a chooser hands the shared intent to the implementation: headless records it,
// desktop puts the text on the clipboard and logs it. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

struct BridgeObject {
    uint32_t id = 0;  // 0: none
    friend bool operator==(BridgeObject, BridgeObject) = default;
};
using BridgeValue = std::variant<std::monostate, bool, int, std::string, BridgeObject>;

// A class reached by name; invalid when the bridge does not know it.
struct BridgeClass {
    std::string name;
    bool valid = false;
};

// A chooser that was started: what the share sheet would show.
struct SharedIntent {
    std::string action;
    std::string type;
    std::string text;
    std::string subject;
    std::string stream;        // the EXTRA_STREAM address ("" without an image)
    std::string chooserTitle;
};

class ShareBridge {
public:
    static constexpr const char* kActivityClass = "com.towndefuse.app.GameActivity";

    ShareBridge();
    virtual ~ShareBridge();
    static ShareBridge& instance();
    // Installs the implementation (null: back to a fresh headless one).
    static void setInstance(std::unique_ptr<ShareBridge> bridge);

    BridgeClass findClass(std::string_view name) const;
    BridgeValue newObject(const BridgeClass& cls, const std::vector<BridgeValue>& args = {});
    BridgeValue call(const BridgeValue& object, std::string_view method, const std::vector<BridgeValue>& args = {});
    BridgeValue callStatic(const BridgeClass& cls, std::string_view method, const std::vector<BridgeValue>& args = {});
    BridgeValue getStatic(const BridgeClass& cls, std::string_view field);

    // Choosers started so far (oldest first).
    const std::vector<SharedIntent>& shared() const { return shared_; }

protected:
    // A chooser was started from the activity.
    virtual void present(const SharedIntent& intent) {}

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<SharedIntent> shared_;
};

std::unique_ptr<ShareBridge> makeDesktopShareBridge();  // clipboard and log
// The browser build: the browser's share sheet, else the picture downloaded (share_web.cpp).
std::unique_ptr<ShareBridge> makeWebShareBridge();

}  // namespace engine
