// The desktop advertising stand-in: adverts are UI overlays on a canvas above everything, made
// of scene objects that survive scene changes until the player closes them.
#include <functional>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/ads.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {

namespace {

// The banner's canvas sorts one below this, at 29999, so a full-screen advert opened while the
// banner is up covers it.
constexpr int kOverlayOrder = 30000;

// Anchors on the parent's opposite corners with a zero sizeDelta make the rectangle exactly as
// large as its parent, whatever the screen size.
RectTransform& stretch(GameObject& g) {
    auto& rt = g.addComponent<RectTransform>();
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    rt.sizeDelta = {0, 0};
    return rt;
}

GameObject& label(World& w, Transform& parent, const std::string& name, const std::string& s, Vec2 pos, Vec2 size, int fontSize) {
    GameObject& g = w.createObject(name, &parent);
    auto& rt = g.addComponent<RectTransform>();
    rt.anchoredPosition = pos;
    rt.sizeDelta = size;
    auto& t = g.addComponent<Text>();
    t.text = s;
    t.fontSize = fontSize;
    t.color = Color::white();
    t.alignment = TextAnchor::MiddleCenter;
    // A button's caption lies over the button's image, so it must not catch the pointer in the
    // button's place.
    t.raycastTarget = false;
    return g;
}

// Returns the Button itself so that the caller can attach its listener in the same expression. The
// caption has the image's size, which centres the text on it.
Button& button(World& w, Transform& parent, const std::string& name, const std::string& caption, Vec2 pos) {
    GameObject& g = w.createObject(name, &parent);
    auto& rt = g.addComponent<RectTransform>();
    rt.anchoredPosition = pos;
    rt.sizeDelta = {260, 70};
    auto& img = g.addComponent<Image>();
    img.color = Color::rgba(0.2f, 0.45f, 0.85f, 1);
    auto& b = g.addComponent<Button>();
    label(w, g.transform(), "Caption", caption, {0, 0}, {260, 70}, 28);
    return b;
}

class DesktopAds : public Ads {
public:
    void showBanner(BannerPosition pos, BannerType type) override {
        // The base class goes first, so its part is done even when there is no world to draw in.
        Ads::showBanner(pos, type);
        World* w = World::currentOrNull();
        if (!w) return;
        // A repeated request replaces the old strip, for instance when the position changes. It
        // goes at once, so two banners never stand together.
        if (GameObject* old = banner_.get()) w->destroyImmediate(*old);
        GameObject& root = w->createObject("Advert Banner");
        w->keepAcrossScenes(root);
        auto& c = root.addComponent<Canvas>();
        c.sortOrder = kOverlayOrder - 1;
        stretch(root);
        GameObject& strip = w->createObject("Strip", &root.transform());
        auto& rt = strip.addComponent<RectTransform>();
        // Anchors and pivot share this y. With Top all are 1, so the strip hangs down from the
        // upper edge; with Bottom all are 0 and its 60 units rise from the lower edge.
        float y = pos == BannerPosition::Top ? 1.f : 0.f;
        rt.anchorMin = {0, y};
        rt.anchorMax = {1, y};
        rt.pivot = {0.5f, y};
        rt.sizeDelta = {0, 60};
        auto& img = strip.addComponent<Image>();
        img.color = Color::rgba(0.1f, 0.1f, 0.1f, 1);  // opaque: nothing of the menu shows through
        img.raycastTarget = false;
        label(*w, strip.transform(), "Caption", "Advert banner (simulated)", {0, 0}, {600, 60}, 22);
        banner_ = Handle<GameObject>(root);
    }

    void hideBanner() override {
        Ads::hideBanner();
        if (World* w = World::currentOrNull())
            if (GameObject* b = banner_.get()) w->destroy(*b);
    }

    // An interstitial has no notion of being watched to the end, so the flag from the overlay is
    // dropped. With no current world onClosed still runs, before this returns.
    void showInterstitial(std::function<void()> onClosed) override {
        ++record_.interstitials;
        overlay("Advert (simulated)", [onClosed](bool) {
            if (onClosed) onClosed();
        }, false);
    }

    bool isRewardedVideoAvailable() const override { return true; }

    void showRewardedVideo(RewardedCallback done) override {
        ++record_.rewardedRequests;
        ++record_.rewardedShown;
        overlay("Rewarded video (simulated)", [done](bool completed) {
            Log::info(std::string("Simulated rewarded video closed, completed: ") + (completed ? "yes" : "no"));
            if (done) done(completed, "desktop");
        }, true);
    }

private:
    // A full-screen panel that swallows pointers, with a close button (and, for a rewarded
    // video, a second button that counts as watched to the end).
    void overlay(const std::string& title, std::function<void(bool)> closed, bool rewarded) {
        World* w = World::currentOrNull();
        if (!w) {
            // With nowhere to draw, the advert counts as closed and not completed, so a caller
            // waiting for its callback still gets one.
            closed(false);
            return;
        }
        GameObject& root = w->createObject("Advert Overlay");
        w->keepAcrossScenes(root);
        auto& c = root.addComponent<Canvas>();
        c.sortOrder = kOverlayOrder;
        stretch(root);
        auto& dim = root.addComponent<Image>();
        // Opaque, as an advert covers the screen: nothing beneath reads through. A raycast target:
        // it blocks the game below.
        dim.color = Color::rgba(0.06f, 0.07f, 0.09f, 1);
        label(*w, root.transform(), "Title", title, {0, 120}, {900, 80}, 40);
        // The listeners keep a handle and not a reference, since the overlay may already be gone
        // when one of them runs.
        Handle<GameObject> self(root);
        // Shared, because each listener holds its own copy of `finish`. A plain bool captured by
        // value would be separate in each copy, and Watched and Skip could both report.
        auto answered = std::make_shared<bool>(false);
        auto finish = [self, closed, answered](bool completed) {
            if (*answered) return;  // one answer per advert, however many buttons are hit
            *answered = true;
            // This runs from a listener on a button inside the overlay, so it uses destroy and not
            // destroyImmediate, which would remove the button under its own running call. The
            // callback comes last and may open another advert.
            if (GameObject* g = self.get()) g->world().destroy(*g);
            closed(completed);
        };
        if (rewarded) {
            // The centres are 300 apart and each button is 260 wide, which leaves a gap of 40
            // between them.
            button(*w, root.transform(), "Watched", "Watch to the end", {-150, -60}).addListener([finish] { finish(true); });
            button(*w, root.transform(), "Skip", "Skip", {150, -60}).addListener([finish] { finish(false); });
        } else {
            button(*w, root.transform(), "Close", "Close advert", {0, -60}).addListener([finish] { finish(false); });
        }
    }

    Handle<GameObject> banner_;
};

}  // namespace

// Nothing is created in a world until the first banner or advert is requested.
std::unique_ptr<Ads> makeDesktopAds() { return std::make_unique<DesktopAds>(); }

}  // namespace engine
