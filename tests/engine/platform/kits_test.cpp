// Platform kits: advertising outcomes, address checks, the share bridge's intent, minimap
// items, screen capture requests and the vibrations asked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/platform/ads.h"
#include "engine/platform/app_paths.h"
#include "engine/platform/minimap.h"
#include "engine/platform/open_address.h"
#include "engine/platform/screen_capture.h"
#include "engine/platform/share.h"
#include "engine/platform/vibration.h"
#include "engine/ui/rect_transform.h"
#include "engine/runtime/console.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_layout.h"
#include "tests/support/headless.h"

namespace engine {
namespace {

// What one rewarded video request reported back. The called flag separates a skipped advert, whose
// callback ran with completed false, from a request whose callback never ran; completed is false
// in both.
struct Outcome {
    bool called = false;
    bool completed = false;
    std::string network;
};

// Asks for one rewarded video and returns what the callback stored. The callback holds a reference
// to the local outcome, so this suits only a kit that answers inside showRewardedVideo, before the
// function returns.
Outcome watch(Ads& ads) {
    Outcome o;
    ads.showRewardedVideo([&](bool completed, const std::string& network) {
        o.called = true;
        o.completed = completed;
        o.network = network;
    });
    return o;
}

TEST(AdsKit, RewardedVideoOutcomesFollowTheScript) {
    // Dropping the instance makes the next instance() call start from the default kit, so the
    // exact totals checked below count only this test's requests. The cast throws std::bad_cast if
    // that default is not the headless kit.
    Ads::setInstance(nullptr);
    auto& ads = dynamic_cast<HeadlessAds&>(Ads::instance());
    ads.setRewardedCompletes(false);
    Outcome skipped = watch(ads);
    EXPECT_TRUE(skipped.called);
    EXPECT_FALSE(skipped.completed);
    // A skipped advert still names the network that served it.
    EXPECT_FALSE(skipped.network.empty());

    ads.setRewardedCompletes(true);
    EXPECT_TRUE(watch(ads).completed);

    // Not ready: nothing is shown and the callback never runs.
    ads.setRewardedReady(false);
    EXPECT_FALSE(ads.isRewardedVideoAvailable());
    EXPECT_FALSE(watch(ads).called);
    // The three requests are the skipped one, the completed one and the one made while not ready.
    // The last counts as asked for but not as shown, hence 3 and 2.
    EXPECT_EQ(ads.record().rewardedRequests, 3);
    EXPECT_EQ(ads.record().rewardedShown, 2);
    Ads::setInstance(nullptr);
}

TEST(AdsKit, ConsoleReportsRequestsAndScriptsOutcomes) {
    Ads::setInstance(nullptr);
    test::HeadlessWorld h;
    Console console(h.world());
    // Sends one JSON command line and parses the JSON reply; a reply that is not JSON throws here
    // and fails the test.
    auto run = [&](const std::string& line) { return nlohmann::json::parse(console.handleLine(line)); };
    Ads& ads = Ads::instance();
    ads.setConsent(true);
    ads.initialize();
    ads.showBanner(BannerPosition::Top, BannerType::SmartBanner);
    ads.showInterstitial();
    // Asked twice so that the report must hold a running count, 2, and not just a flag.
    ads.showInterstitial();
    auto a = run(R"({"cmd": "ads"})");
    ASSERT_TRUE(a["ok"].get<bool>()) << a.dump();
    EXPECT_TRUE(a["initialised"].get<bool>());
    EXPECT_TRUE(a["consent"]["accepted"].get<bool>());
    EXPECT_TRUE(a["banner"]["visible"].get<bool>());
    EXPECT_EQ(a["banner"]["position"], "top");
    EXPECT_EQ(a["interstitials"], 2);
    ads.hideBanner();
    // The report is asked for again because the reply parsed above is a snapshot taken while the
    // banner was still up.
    EXPECT_FALSE(run(R"({"cmd": "ads"})")["banner"]["visible"].get<bool>());

    // The command scripts the same kit that game code calls, so the next request made directly on
    // it is skipped.
    EXPECT_TRUE(run(R"({"cmd": "ads_set", "rewardedReady": true, "rewardedCompletes": false})")["ok"].get<bool>());
    EXPECT_FALSE(watch(ads).completed);
    // A value of the wrong type and a command that names no setting are both answered with ok
    // false.
    EXPECT_FALSE(run(R"({"cmd": "ads_set", "rewardedReady": "yes"})")["ok"].get<bool>());
    EXPECT_FALSE(run(R"({"cmd": "ads_set"})")["ok"].get<bool>());
    Ads::setInstance(nullptr);
}

// The desktop kit builds its adverts out of UI objects and answers only when a button is pressed,
// so the test has to drive layout, pointer events and frames itself.
TEST(AdsKit, DesktopOverlayBlocksTheGameUntilThePlayerClosesIt) {
    // The kit is handed no world, yet its overlay is looked up in this one, so the world has to
    // exist before the advert is shown.
    test::HeadlessWorld h;
    std::unique_ptr<Ads> ads = makeDesktopAds();
    std::vector<bool> results;
    ads->showRewardedVideo([&](bool completed, const std::string&) { results.push_back(completed); });
    GameObject* overlay = h.find("Advert Overlay");
    ASSERT_NE(overlay, nullptr);
    auto& es = h.world().system<EventSystem>();
    // Hit testing works on screen rectangles, so the new overlay needs a layout pass first.
    layoutUi(h.world());
    EXPECT_EQ(es.hitTest({5, 5}), overlay);  // the whole screen is covered
    EXPECT_EQ(overlay->component<Image>()->color.a, 1.f) << "opaque: nothing beneath reads through";
    // Clicks a button by its path: down and up at the centre of its rectangle, with the same first
    // argument in both. A failed ASSERT leaves only the lambda, not the whole test.
    auto press = [&](const char* path) {
        GameObject* b = h.find(path);
        ASSERT_NE(b, nullptr) << path;
        Vec2 c = b->component<RectTransform>()->screenRect().center();
        es.pointerDown(50, c);
        es.pointerUp(50, c);
    };
    press("Advert Overlay/Watched");
    press("Advert Overlay/Skip");  // one answer per advert
    // The second press finds its button, because the overlay stays until the next step, but adds
    // no result. The list therefore holds one true and no false after it.
    EXPECT_EQ(results, std::vector<bool>{true});
    h.step();
    EXPECT_EQ(h.find("Advert Overlay"), nullptr);

    bool closed = false;
    ads->showInterstitial([&] { closed = true; });
    // Showing the advert returns at once; the callback waits for the Close button.
    EXPECT_FALSE(closed);
    ASSERT_NE(h.find("Advert Overlay"), nullptr);
    EXPECT_EQ(h.find("Advert Overlay")->component<Image>()->color.a, 1.f);
    h.world().makeCurrent();
    ads->showBanner(BannerPosition::Bottom, BannerType::Banner);
    ASSERT_NE(h.find("Advert Banner/Strip"), nullptr);
    EXPECT_EQ(h.find("Advert Banner/Strip")->component<Image>()->color.a, 1.f);
    ads->hideBanner();
    press("Advert Overlay/Close");
    EXPECT_TRUE(closed);
    EXPECT_EQ(ads->record().interstitials, 1);
}

// Every vibration asked for is listed with its frame, clamped to what a device can play; one
// that asks for nothing is not; the list keeps the latest, the count goes on.
TEST(VibrationKit, TheConsoleListsWhatWasAsked) {
    Vibration::setInstance(nullptr);
    test::HeadlessWorld h;
    h.world().makeCurrent();
    Console console(h.world());
    auto run = [&](const std::string& line) { return nlohmann::json::parse(console.handleLine(line)); };
    Vibration& v = Vibration::instance();
    // Three frames pass first, so the frame listed for the request, 3, cannot be mistaken for a
    // field left at zero.
    h.step(3);
    v.vibrate(0.5f, 0.1f);
    v.vibrate(2.f, 60.f);  // cut to full strength for the longest time
    v.vibrate(0.f, 1.f);
    v.vibrate(0.5f, 0.f);
    v.vibrate(std::numeric_limits<float>::quiet_NaN(), 1.f);
    auto a = run(R"({"cmd": "vibrations"})");
    ASSERT_TRUE(a["ok"].get<bool>()) << a.dump();
    // Five requests were made and two are listed. Zero strength, zero length and a strength that
    // is not a number are dropped without using up a request number.
    EXPECT_EQ(a["count"], 2);
    ASSERT_EQ(a["vibrations"].size(), 2u);
    EXPECT_EQ(a["vibrations"][0]["strength"], 0.5);
    // Compared with a tolerance because 0.1f widened to double is about 0.1000000015, not 0.1; the
    // strength 0.5 is exact in binary and can be compared directly.
    EXPECT_NEAR(a["vibrations"][0]["seconds"].get<double>(), 0.1, 1e-6);
    EXPECT_EQ(a["vibrations"][0]["frame"], 3);
    EXPECT_EQ(a["vibrations"][1]["strength"], 1.0);
    EXPECT_EQ(a["vibrations"][1]["seconds"], Vibration::kMaxSeconds);
    // The since argument is the last number already seen: numbering starts at 1, so since 1
    // returns only request 2. A negative number is refused.
    auto later = run(R"({"cmd": "vibrations", "since": 1})");
    ASSERT_EQ(later["vibrations"].size(), 1u);
    EXPECT_EQ(later["vibrations"][0]["n"], 2);
    EXPECT_FALSE(run(R"({"cmd": "vibrations", "since": -1})")["ok"].get<bool>());

    for (size_t i = 0; i < Vibration::kKept + 10; ++i) v.vibrate(0.2f, 0.05f);
    // The two requests listed earlier plus kKept + 10 new ones give kKept + 12, while the list
    // stays at kKept entries and ends with the newest.
    EXPECT_EQ(v.count(), Vibration::kKept + 12);
    EXPECT_EQ(v.requests().size(), Vibration::kKept);
    EXPECT_EQ(v.requests().back().number, v.count());

    // SDL's kit without a window to run it: nothing plays, the request is listed all the same.
    Vibration::setInstance(makeSdlVibration());
    // Reached through instance() again, because v still refers to the kit that was replaced. The
    // new kit counts from zero, and the console made earlier reports on it, so the count is 1.
    Vibration::instance().vibrate(1.f, 0.2f);
    EXPECT_EQ(run(R"({"cmd": "vibrations"})")["count"], 1);
    Vibration::setInstance(nullptr);
}

TEST(OpenAddress, OnlyHttpAndHttpsAddressesAreOpened) {
    // Starts from a fresh opener, so the total at the end covers only the addresses in this table.
    AddressOpener::setInstance(nullptr);
    // The table fixes the rules: the scheme must be http or https in either letter case, a host
    // must follow the slashes, and a blank or line break anywhere, even in front, refuses the
    // address.
    struct Case {
        const char* address;
        bool opened;
    } cases[] = {
        {"https://example.org/store/apps/details?id=com.towndefuse.game", true},
        {"http://example.org", true},
        {"HTTPS://EXAMPLE.ORG/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org", false},
        {"intent://x", false},
        {"https://", false},
        {"https:///path", false},
        {" https://example.org", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n; rm -rf ~", false},
        {"", false},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so a refusal logged for an earlier address cannot satisfy
        // this one.
        LogCapture log;
        EXPECT_EQ(openAddress(c.address), c.opened) << c.address;
        if (!c.opened) {
            EXPECT_TRUE(log.contains("Refused to open address")) << c.address;
        }
    }
    // Only the three accepted addresses reached the opener; a refused one is stopped before it.
    EXPECT_EQ(AddressOpener::instance().opened().size(), 3u);
}

// The share manager's steps, as it speaks to the bridge.
SharedIntent shareThrough(ShareBridge& b, const std::string& text, const std::string& imagePath) {
    BridgeClass intentClass = b.findClass("android.content.Intent");
    BridgeValue intent = b.newObject(intentClass);
    b.call(intent, "setAction", {b.getStatic(intentClass, "ACTION_SEND")});
    std::string type = "text/plain";
    if (!imagePath.empty()) {
        BridgeValue uri = b.callStatic(b.findClass("android.net.Uri"), "parse", {"file://" + imagePath});
        b.call(intent, "putExtra", {b.getStatic(intentClass, "EXTRA_STREAM"), uri});
        type = "image/png";
    }
    b.call(intent, "setType", {type});
    b.call(intent, "putExtra", {b.getStatic(intentClass, "EXTRA_TEXT"), text});
    BridgeValue activity = b.getStatic(b.findClass(ShareBridge::kActivityClass), "currentActivity");
    BridgeValue chooser = b.callStatic(intentClass, "createChooser", {intent, std::string("Share via...")});
    // The bridge is handed the chooser that wraps the intent, not the intent itself, so the
    // recorded share carries the chooser's title too.
    b.call(activity, "startActivity", {chooser});
    // Calling back() on an empty list is undefined, so a refused share comes back as a blank
    // intent and the caller's field checks fail readably.
    return b.shared().empty() ? SharedIntent{} : b.shared().back();
}

TEST(ShareBridge, SendIntentWithChooserReachesTheShareSheet) {
    ShareBridge b;
    SharedIntent text = shareThrough(b, "I'm playing this game:\nhttps://example.org", "");
    EXPECT_EQ(text.action, "android.intent.action.SEND");
    EXPECT_EQ(text.type, "text/plain");
    EXPECT_EQ(text.text, "I'm playing this game:\nhttps://example.org");
    EXPECT_EQ(text.chooserTitle, "Share via...");
    EXPECT_EQ(text.stream, "");

    SharedIntent pic = shareThrough(b, "look", "/data/Screenshot.png");
    EXPECT_EQ(pic.type, "image/png");
    EXPECT_EQ(pic.stream, "file:///data/Screenshot.png");
    // Both shares went through one bridge: it keeps each in order, and the latest is the one
    // returned above.
    EXPECT_EQ(b.shared().size(), 2u);
}

// A refusal is an empty value and a log line, not an exception, so a chain of calls can carry on
// with the empty result. Covered here are an unknown class, method and field, and a call on no
// object.
TEST(ShareBridge, AnythingOutsideTheSendIntentIsRefused) {
    ShareBridge b;
    LogCapture log;
    BridgeClass runtime = b.findClass("java.lang.Runtime");
    EXPECT_FALSE(runtime.valid);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(b.callStatic(runtime, "getRuntime")));
    BridgeClass intentClass = b.findClass("android.content.Intent");
    BridgeValue intent = b.newObject(intentClass);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(b.call(intent, "exec", {std::string("sh")})));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(b.getStatic(intentClass, "NO_SUCH_FIELD")));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(b.call(BridgeValue{}, "startActivity", {intent})));
    EXPECT_TRUE(b.shared().empty());
    EXPECT_TRUE(log.contains("Share bridge"));
}

TEST(MinimapKit, ItemsFollowTargetsAndDestroyAtOnce) {
    test::HeadlessWorld h;
    World& w = h.world();
    GameObject& mapObj = w.createObject("MiniMap");
    auto& map = mapObj.addComponent<Minimap>();
    EXPECT_EQ(Minimap::find(w), &map);
    GameObject& enemy = w.createObject("Enemy");
    enemy.transform().setPosition({3, 0, 4});

    MinimapItemDesc d;
    // The target is held through a handle, not a plain pointer, so the item can outlive the enemy
    // destroyed further down.
    d.target = Handle<Transform>(&enemy.transform());
    d.size = 15;
    d.color = Color::red();
    // Kept as a handle so the test can ask, after destroyItem, whether the item is gone.
    Handle<MinimapItem> follower(&map.createItem(d));
    MinimapItemDesc fixed;
    fixed.position = {10, 2, -5};
    fixed.effect = MinimapEffect::Pulse;
    MinimapItem& bomb = map.createItem(fixed);
    bomb.setOffscreenSize(30);
    bomb.setCircleArea(8, Color::red());
    EXPECT_EQ(map.items().size(), 2u);
    EXPECT_EQ(bomb.worldPosition(), (Vec3{10, 2, -5}));
    // A pulsing item's scale depends on the time passed in, so two times give two sizes; the
    // follower has no effect set and stays at 1.
    EXPECT_NE(bomb.displayScale(0.25), bomb.displayScale(0.75));
    EXPECT_EQ(follower->displayScale(0.25), 1.f);

    enemy.transform().setPosition({6, 0, 8});
    // The item is checked after a step, once the frame has had the chance to pick up the target's
    // new position.
    h.step();
    EXPECT_EQ(follower->worldPosition(), (Vec3{6, 0, 8}));
    // The target dies: the item stays where it was last seen.
    w.destroy(enemy);
    h.step();
    EXPECT_EQ(follower->worldPosition(), (Vec3{6, 0, 8}));

    map.destroyItem(follower.get());
    EXPECT_FALSE(follower);  // gone now, not at the end of the frame
    EXPECT_EQ(map.items().size(), 1u);
    map.destroyItem(nullptr);  // harmless
}

TEST(ScreenCaptureKit, FailsCleanlyWithoutARendererAndWritesIntoTheDataFolder) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "td-kits-capture";
    // Captures are written below the persistent data folder, so it is pointed at a temporary one
    // for this test.
    AppPaths::setPersistentDataPath(dir.string());
    ScreenCapture::setBackend({});
    {
        LogCapture log;
        EXPECT_FALSE(ScreenCapture::capture("Screenshot.png"));
        EXPECT_TRUE(log.contains("no renderer"));
    }
    std::string written;
    // A backend receives the full path and a string for its error, and returns whether it
    // succeeded. This one only notes the path and writes nothing.
    ScreenCapture::setBackend([&](const std::string& file, std::string&) {
        written = file;
        return true;
    });
    EXPECT_TRUE(ScreenCapture::capture("Screenshot.png"));
    EXPECT_EQ(written, (dir / "Screenshot.png").string());
    // The backend created nothing, so the folder was made by capture() before it called the
    // backend.
    EXPECT_TRUE(fs::is_directory(dir));
    // The backend in place would accept either name, so these refusals come from capture() itself:
    // a name may not climb out of the data folder or be empty.
    EXPECT_FALSE(ScreenCapture::capture("../outside.png"));
    EXPECT_FALSE(ScreenCapture::capture(""));
    // Failure is reported through both the return value and the string, and the string has to
    // reach the log.
    ScreenCapture::setBackend([](const std::string&, std::string& error) {
        error = "disk full";
        return false;
    });
    LogCapture log;
    EXPECT_FALSE(ScreenCapture::capture("Screenshot.png"));
    EXPECT_TRUE(log.contains("disk full"));
    // The backend and the data path are shared by the whole process, so both are reset for the
    // tests that follow.
    ScreenCapture::setBackend({});
    AppPaths::setPersistentDataPath("");
    std::error_code ec;
    // The error_code form keeps a failed clean-up from throwing and failing the test.
    fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace engine
