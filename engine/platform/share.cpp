/*
 * Plays out an Android share as calls on objects kept in a table, to which callers hold only ids.
 * A share builds an intent, fills in its action, type and extras, wraps it in a chooser and passes
 * that to startActivity on the current activity. That last call flattens the objects into a
 * SharedIntent, adds it to the history and gives it to the virtual present, the step a subclass
 * replaces. A failed step yields a null value, which the next call then reports as no object.
 */
#include "engine/platform/share.h"

#include <map>

#include <SDL.h>

#include "engine/core/log.h"

namespace engine {

namespace {
constexpr const char* kIntent = "android.content.Intent";
constexpr const char* kUri = "android.net.Uri";

// putExtra files values under the long strings on the right, so startActivity goes through this
// table again to find them. The transparent std::less<> allows lookups by string_view without
// building a std::string.
const std::map<std::string, std::string, std::less<>> kIntentFields = {
    {"ACTION_SEND", "android.intent.action.SEND"},
    {"EXTRA_TEXT", "android.intent.extra.TEXT"},
    {"EXTRA_STREAM", "android.intent.extra.STREAM"},
    {"EXTRA_SUBJECT", "android.intent.extra.SUBJECT"},
};

std::unique_ptr<ShareBridge>& slot() {
    static std::unique_ptr<ShareBridge> b;
    return b;
}

const std::string* asString(const BridgeValue& v) { return std::get_if<std::string>(&v); }
}  // namespace

// Objects live in the bridge, named by id; a handful per share.
struct ShareBridge::Impl {
    struct Object {
        std::string cls;  // kIntent, kUri, "chooser" or the activity class
        std::string action, type, address;
        std::map<std::string, BridgeValue> extras;
        uint32_t wrapped = 0;  // a chooser's intent
        std::string title;
    };
    std::map<uint32_t, Object> objects;
    uint32_t next = 1;
    uint32_t activity = 0;

    // Ids are handed out in rising order, so begin() is the oldest object. The size is tested
    // before the insert, so the table levels off at 257 entries: the 258th make drops id 1.
    BridgeObject make(Object o) {
        // Old objects go once many piled up: a share makes four or five.
        if (objects.size() > 256) objects.erase(objects.begin());
        uint32_t id = next++;
        objects.emplace(id, std::move(o));
        return {id};
    }
    // Null for a value that is no object reference, for id 0 and for an object already dropped.
    // Don't hold the pointer across a make, which may erase its object.
    Object* get(const BridgeValue& v) {
        auto* ref = std::get_if<BridgeObject>(&v);
        if (!ref) return nullptr;
        auto it = objects.find(ref->id);
        return it == objects.end() ? nullptr : &it->second;
    }
};

ShareBridge::ShareBridge() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to destroy it, and the header only
// declares that type.
ShareBridge::~ShareBridge() = default;

ShareBridge& ShareBridge::instance() {
    if (!slot()) slot() = std::make_unique<ShareBridge>();
    return *slot();
}

// Destroys the previous bridge with its objects and history, so references from an earlier
// instance() call dangle. After a null, the next instance() builds the fresh one.
void ShareBridge::setInstance(std::unique_ptr<ShareBridge> bridge) { slot() = std::move(bridge); }

BridgeClass ShareBridge::findClass(std::string_view name) const {
    BridgeClass c{std::string(name), name == kIntent || name == kUri || name == kActivityClass};
    if (!c.valid) Log::warning("Share bridge: unknown class '" + c.name + "'");
    return c;
}

BridgeValue ShareBridge::newObject(const BridgeClass& cls, const std::vector<BridgeValue>& args) {
    if (cls.valid && cls.name == kIntent && args.empty()) return impl_->make({.cls = kIntent});
    Log::warning("Share bridge: cannot create an object of '" + cls.name + "' with " + std::to_string(args.size()) + " argument(s)");
    return {};
}

BridgeValue ShareBridge::call(const BridgeValue& object, std::string_view method, const std::vector<BridgeValue>& args) {
    Impl::Object* o = impl_->get(object);
    std::string m(method);
    if (!o) {
        Log::warning("Share bridge: " + m + " called on no object");
        return {};
    }
    if (o->cls == kIntent) {
        if ((m == "setAction" || m == "setType") && args.size() == 1 && asString(args[0])) {
            (m == "setAction" ? o->action : o->type) = *asString(args[0]);
            return object;
        }
        if (m == "putExtra" && args.size() == 2 && asString(args[0])) {
            // The value is stored as given: for a Uri that is its id, resolved to an address only
            // when the activity starts.
            o->extras[*asString(args[0])] = args[1];
            return object;
        }
    } else if (o->cls == kActivityClass) {
        if (m == "startActivity" && args.size() == 1) {
            Impl::Object* chooser = impl_->get(args[0]);
            // A chooser holds just the intent's id, so changes made to the intent after
            // createChooser still show up here. An intent dropped from the table gives null, and
            // nothing is started.
            Impl::Object* intent = chooser && chooser->cls == "chooser" ? impl_->get(BridgeObject{chooser->wrapped})
                                 : (chooser && chooser->cls == kIntent ? chooser : nullptr);
            if (!intent) {
                Log::warning("Share bridge: startActivity needs an intent or a chooser");
                return {};
            }
            SharedIntent s;
            s.action = intent->action;
            s.type = intent->type;
            s.chooserTitle = chooser->cls == "chooser" ? chooser->title : "";
            // Reads an extra as text: a string as it is, an object through its address, and "" for
            // other values or an absent key. The table lookup is unchecked, so key must be a name
            // in kIntentFields.
            auto extra = [&](const char* key) -> std::string {
                auto it = intent->extras.find(kIntentFields.find(key)->second);
                if (it == intent->extras.end()) return "";
                if (auto* str = asString(it->second)) return *str;
                if (Impl::Object* u = impl_->get(it->second)) return u->address;
                return "";
            };
            s.text = extra("EXTRA_TEXT");
            s.stream = extra("EXTRA_STREAM");
            s.subject = extra("EXTRA_SUBJECT");
            // Recorded before present runs, so an override already finds this share in shared().
            // The reference it receives points into the vector and lasts until the next share is
            // added.
            shared_.push_back(s);
            present(shared_.back());
            return {};
        }
    }
    Log::warning("Share bridge: " + o->cls + " has no method " + m + " taking " + std::to_string(args.size()) + " argument(s)");
    return {};
}

BridgeValue ShareBridge::callStatic(const BridgeClass& cls, std::string_view method, const std::vector<BridgeValue>& args) {
    std::string m(method);
    if (cls.valid && cls.name == kUri && m == "parse" && args.size() == 1 && asString(args[0]))
        return impl_->make({.cls = kUri, .address = *asString(args[0])});
    if (cls.valid && cls.name == kIntent && m == "createChooser" && args.size() == 2 && asString(args[1])) {
        Impl::Object* intent = impl_->get(args[0]);
        if (intent && intent->cls == kIntent)
            return impl_->make({.cls = "chooser", .wrapped = std::get<BridgeObject>(args[0]).id, .title = *asString(args[1])});
    }
    Log::warning("Share bridge: " + cls.name + " has no static method " + m + " taking these arguments");
    return {};
}

BridgeValue ShareBridge::getStatic(const BridgeClass& cls, std::string_view field) {
    if (cls.valid && cls.name == kIntent)
        if (auto it = kIntentFields.find(field); it != kIntentFields.end()) return it->second;
    if (cls.valid && cls.name == kActivityClass && field == "currentActivity") {
        // The activity sits in the same table as the other objects and can be dropped too, so a
        // new one is made when its id no longer resolves.
        if (!impl_->activity || !impl_->objects.count(impl_->activity))
            impl_->activity = impl_->make({.cls = kActivityClass}).id;
        return BridgeObject{impl_->activity};
    }
    Log::warning("Share bridge: " + cls.name + " has no static field " + std::string(field));
    return {};
}

namespace {
class DesktopShareBridge : public ShareBridge {
protected:
    // Only the text reaches the clipboard; the title, type and image address go to the log line
    // alone.
    void present(const SharedIntent& s) override {
        Log::info("Share via chooser '" + s.chooserTitle + "' (" + s.type + "): " + s.text +
                  (s.stream.empty() ? "" : " [image " + s.stream + "]"));
        if (SDL_SetClipboardText(s.text.c_str()) != 0)
            Log::warning(std::string("Share: could not put the text on the clipboard: ") + SDL_GetError());
    }
};
}  // namespace

std::unique_ptr<ShareBridge> makeDesktopShareBridge() { return std::make_unique<DesktopShareBridge>(); }

}  // namespace engine
