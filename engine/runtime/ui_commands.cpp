// Console commands that drive the UI through the event system as a finger would, read or move
// the UI's focus, read or script the advertising kit and list the vibrations asked for.
#include "engine/runtime/ui_commands.h"

#include <map>

#include <nlohmann/json.hpp>

#include "engine/input/input.h"
#include "engine/platform/ads.h"
#include "engine/platform/vibration.h"
#include "engine/runtime/console.h"
#include "engine/ui/event_system.h"
#include "engine/ui/focus.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_layout.h"

namespace engine {

namespace {

// A pointer that press left down, kept until release lifts it. The element is a handle because it
// may be gone by then, and the target is kept as text so that release can still name it.
struct Held {
    int pointer;
    Handle<GameObject> element;
    std::string target;  // path of the object that took the pointer down ("" when none)
};
// Keyed by the path text as the request gave it, so release must spell it the same way. One map
// serves the whole process, not one per world.
std::map<std::string, Held>& held() {
    static std::map<std::string, Held> m;
    return m;
}
// Every call gives a new number, so a click made while a press is held never shares its pointer.
int nextPointer() {
    static int n = kFirstConsolePointerId;  // apart from fingers, the mouse and bound keys
    return n++;
}

// The element at `path` and the point at its centre, when a pointer there reaches it.
bool locate(World& w, const Json& req, GameObject*& element, Vec2& centre, std::string& error) {
    // The checks run from cheap to costly, each with its own message, and the first that fails
    // ends the command before any pointer is sent.
    auto p = req.find("path");
    if (p == req.end() || !p->is_string()) {
        error = "missing field 'path' (an object path)";
        return false;
    }
    std::string path = p->get<std::string>();
    element = w.findPath(path);
    if (!element) {
        error = "no such object: " + path;
        return false;
    }
    if (!element->activeInHierarchy()) {
        error = "element is inactive: " + path;
        return false;
    }
    auto* rt = element->component<RectTransform>();
    if (!rt) {
        error = "not a UI element (no RectTransform): " + path;
        return false;
    }
    // Laid out first, so that the centre and the hit test use the positions of now and not those
    // of an earlier layout.
    layoutUi(w);
    centre = rt->screenRect().center();
    EventSystem& es = w.system<EventSystem>();
    GameObject* hit = es.hitTest(centre);
    // What the pointer hits may be a part inside the element, such as a label on a button.
    // Anything outside it means the element is covered, and the message names what covers it.
    if (!hit || !hit->transform().isChildOf(element->transform())) {
        error = "element not under a pointer at its own centre: " + path +
                (hit ? " (covered by " + World::pathOf(*hit) + ")" : " (nothing there takes pointers)");
        return false;
    }
    // Asked of the object that was hit, not of the element named in the request.
    if (!EventSystem::interactiveAt(hit)) {
        error = "element not clickable: " + path;
        return false;
    }
    return true;
}

const char* bannerPositionName(BannerPosition p) { return p == BannerPosition::Top ? "top" : "bottom"; }
const char* bannerTypeName(BannerType t) { return t == BannerType::SmartBanner ? "smart" : "banner"; }

}  // namespace

void registerUiConsoleCommands() {
    // A second call returns here, so the commands are registered once per process.
    static bool done = false;
    if (done) return;
    done = true;

    // Down and up come in one command, with no frame stepped between them. The answer's target is
    // the object that took the pointer, or "" when none did, which still counts as success.
    registerConsoleCommand("click", [](World& w, const Json& req, Json& ans, std::string& error) {
        GameObject* el = nullptr;
        Vec2 c{0.f};
        if (!locate(w, req, el, c, error)) return false;
        EventSystem& es = w.system<EventSystem>();
        int id = nextPointer();
        GameObject* got = es.pointerDown(id, c);
        es.pointerUp(id, c);
        ans["target"] = got ? World::pathOf(*got) : "";
        return true;
    });

    // Like click, but the pointer stays down over the following frames until release is called
    // with the same path.
    registerConsoleCommand("press", [](World& w, const Json& req, Json& ans, std::string& error) {
        GameObject* el = nullptr;
        Vec2 c{0.f};
        if (!locate(w, req, el, c, error)) return false;
        // locate() has already checked that the path is there and is a string.
        std::string path = req["path"].get<std::string>();
        EventSystem& es = w.system<EventSystem>();
        // Without this the entry below would be overwritten and its pointer number lost, leaving
        // that pointer down for good. As locate() runs first, a refused press leaves an earlier
        // one held.
        if (auto it = held().find(path); it != held().end()) es.pointerUp(it->second.pointer, c);  // a second press lifts the first
        int id = nextPointer();
        GameObject* got = es.pointerDown(id, c);
        Held h{id, Handle<GameObject>(el), got ? World::pathOf(*got) : ""};
        held()[path] = h;
        ans["path"] = path;
        ans["target"] = h.target;
        return true;
    });

    // Does not go through locate(): an element that has become covered, inactive or destroyed
    // since the press must still be released.
    registerConsoleCommand("release", [](World& w, const Json& req, Json& ans, std::string& error) {
        auto p = req.find("path");
        if (p == req.end() || !p->is_string()) {
            error = "missing field 'path' (an object path)";
            return false;
        }
        std::string path = p->get<std::string>();
        auto it = held().find(path);
        if (it == held().end()) {
            error = "element is not pressed: " + path;
            return false;
        }
        // Copied first, since erasing ends the life of the entry that the iterator points to.
        Held h = it->second;
        held().erase(it);
        // Released where it was pressed: at the element's centre now (or where it went).
        Vec2 c{0.f};
        // When the element is gone or has no RectTransform the point stays at (0, 0); the pointer
        // is lifted all the same.
        if (GameObject* el = h.element.get())
            if (auto* rt = el->component<RectTransform>()) c = rt->screenRect().center();
        w.system<EventSystem>().pointerUp(h.pointer, c);
        // Answers as press does: the element and the object that held the pointer.
        ans["path"] = path;
        ans["target"] = h.target;
        return true;
    });

    // {"cmd":"ui_focus"}: the focused selectable's path (null: none), whether its ring shows and
    // whether the focus rests (a view being played). "path" moves the focus there first, refused
    // when that element cannot take the focus now.
    registerConsoleCommand("ui_focus", [](World& w, const Json& req, Json& ans, std::string& error) {
        UiFocus& focus = w.system<UiFocus>();
        if (auto p = req.find("path"); p != req.end()) {
            if (!p->is_string()) {
                error = "field 'path' must be an object path";
                return false;
            }
            GameObject* g = w.findPath(p->get<std::string>());
            // A missing object and an object without a Selectable both end up null here; g tells
            // them apart for the message.
            Selectable* s = g ? g->component<Selectable>() : nullptr;
            if (!s) {
                error = (g ? "no selectable (button or slider) at " : "no such object: ") + p->get<std::string>();
                return false;
            }
            // The focus may be refused for a covered element, which depends on where things are,
            // so the layout is brought up to date first.
            layoutUi(w);
            if (!focus.focus(*s)) {
                error = "cannot take the focus now (inactive, not interactable, covered, or on a canvas without focus "
                        "navigation): " + p->get<std::string>();
                return false;
            }
        }
        // Read after any move, so the answer shows the focus as it is now. Without "path" the
        // command only reads.
        const Selectable* f = focus.focused();
        ans["focused"] = f ? Json(World::pathOf(f->gameObject())) : Json(nullptr);
        ans["visible"] = focus.ringVisible();
        ans["resting"] = focus.resting();
        return true;
    });

    registerConsoleCommand("ads", [](World&, const Json&, Json& ans, std::string&) {
        const AdsRecord& r = Ads::instance().record();
        ans["initialised"] = r.initialized;
        ans["consent"] = Json{{"recorded", r.consentRecorded}, {"accepted", r.consentAccepted}};
        ans["banner"] = Json{{"visible", r.bannerVisible},
                             {"position", bannerPositionName(r.bannerPosition)},
                             {"type", bannerTypeName(r.bannerType)},
                             {"shows", r.bannerShows}};
        ans["interstitials"] = r.interstitials;
        ans["rewardedRequests"] = r.rewardedRequests;
        ans["rewardedShown"] = r.rewardedShown;
        // These two fields are in the answer only when the headless kit is in use, so a script
        // must allow for their absence.
        if (auto* h = dynamic_cast<HeadlessAds*>(&Ads::instance())) {
            ans["rewardedReady"] = h->rewardedReady();
            ans["rewardedCompletes"] = h->rewardedCompletes();
        }
        return true;
    });

    // {"cmd":"vibrations","since":N}: what the vibration kit was asked, as `ads` shows the
    // advertising kit's requests: "count" (every request so far) and the latest requests numbered
    // above `since` (default 0), each {n, strength, seconds, frame}.
    registerConsoleCommand("vibrations", [](World&, const Json& req, Json& ans, std::string& error) {
        uint64_t since = 0;
        if (auto it = req.find("since"); it != req.end()) {
            // Whole numbers from 0 up are parsed as unsigned; -1, 2.0 and "3" are all refused. The
            // comparison below is strict, so passing the last number seen, say 5, lists requests
            // from 6 on.
            if (!it->is_number_unsigned()) {
                error = "field 'since' must be a request number (a whole number >= 0)";
                return false;
            }
            since = it->get<uint64_t>();
        }
        const Vibration& v = Vibration::instance();
        Json list = Json::array();
        for (const VibrationRequest& r : v.requests())
            if (r.number > since)
                list.push_back({{"n", r.number}, {"strength", r.strength}, {"seconds", r.seconds}, {"frame", r.frame}});
        ans["count"] = v.count();
        ans["vibrations"] = std::move(list);
        return true;
    });

    // Sets the outcomes that the headless kit will give. Every field is checked before the first
    // one is applied, so a refused request changes nothing.
    registerConsoleCommand("ads_set", [](World&, const Json& req, Json& ans, std::string& error) {
        auto* h = dynamic_cast<HeadlessAds*>(&Ads::instance());
        if (!h) {
            error = "the advertising kit is not the headless one: its outcomes cannot be set";
            return false;
        }
        bool any = false;
        for (const char* key : {"rewardedReady", "rewardedCompletes"}) {
            auto it = req.find(key);
            if (it == req.end()) continue;
            if (!it->is_boolean()) {
                error = std::string("field '") + key + "' must be true or false";
                return false;
            }
            // Notes that at least one of the two booleans was given; "network" is tested
            // separately and is enough by itself.
            any = true;
        }
        if (auto it = req.find("network"); it != req.end() && !it->is_string()) {
            error = "field 'network' must be a string";
            return false;
        }
        if (!any && !req.contains("network")) {
            error = "give rewardedReady and/or rewardedCompletes (booleans)";
            return false;
        }
        // Fields left out keep their present value.
        if (req.contains("rewardedReady")) h->setRewardedReady(req["rewardedReady"].get<bool>());
        if (req.contains("rewardedCompletes")) h->setRewardedCompletes(req["rewardedCompletes"].get<bool>());
        if (req.contains("network")) h->setNetwork(req["network"].get<std::string>());
        // Both values are read back from the kit, including one that the request did not set.
        ans["rewardedReady"] = h->rewardedReady();
        ans["rewardedCompletes"] = h->rewardedCompletes();
        return true;
    });
}

}  // namespace engine
