#pragma once
// The advertising kit: one interface, reached through Ads::instance() (headless unless the app
// installs another). Every implementation keeps a record of what it was asked (the console's
// `ads` command shows it).
//
// Headless: nothing is shown; a rewarded video is ready and completes as the test (or the
// console's `ads_set`) says, and its callback runs before showRewardedVideo returns.
// Desktop: a simulated advert overlay (UI objects on a top canvas) that the player closes; a
// rewarded video asks whether to watch it to the end or skip it.
// Browser: no adverts at all (it reaches no advertising network); no consent is asked.
// Main thread only.
#include <functional>
#include <memory>
#include <string>

namespace engine {

enum class BannerPosition { Top, Bottom };
enum class BannerType { Banner, SmartBanner };

// What the game asked of the kit so far.
struct AdsRecord {
    bool initialized = false;
    bool consentRecorded = false;
    bool consentAccepted = false;
    bool bannerVisible = false;
    BannerPosition bannerPosition = BannerPosition::Top;
    BannerType bannerType = BannerType::SmartBanner;
    int bannerShows = 0;
    int interstitials = 0;       // interstitial requests
    int rewardedRequests = 0;    // showRewardedVideo calls
    int rewardedShown = 0;       // of those, videos that were served
};

class Ads {
public:
    // (completed to the end, name of the ad network that served it)
    using RewardedCallback = std::function<void(bool completed, const std::string& network)>;

    virtual ~Ads() = default;
    static Ads& instance();
    // Installs the implementation (null: back to a fresh headless one).
    static void setInstance(std::unique_ptr<Ads> ads);

    virtual void initialize() { record_.initialized = true; }
    // Whether the player must answer the consent question before adverts run (false where the
    // kit reaches no advertising network, so there is nothing to consent to).
    virtual bool needsConsent() const { return true; }
    virtual void setConsent(bool accepted) {
        record_.consentRecorded = true;
        record_.consentAccepted = accepted;
    }
    virtual void showBanner(BannerPosition pos, BannerType type);
    virtual void hideBanner() { record_.bannerVisible = false; }
    // `onClosed` (optional) runs when the advert is closed (headless: at once).
    virtual void showInterstitial(std::function<void()> onClosed = {});
    virtual bool isRewardedVideoAvailable() const = 0;
    // Shows a rewarded video; the callback runs when it closes. When no video is available the
    // request does nothing and the callback is not called.
    virtual void showRewardedVideo(RewardedCallback done) = 0;

    const AdsRecord& record() const { return record_; }

protected:
    AdsRecord record_;
};

class HeadlessAds : public Ads {
public:
    void setRewardedReady(bool ready) { ready_ = ready; }
    void setRewardedCompletes(bool completes) { completes_ = completes; }
    void setNetwork(std::string name) { network_ = std::move(name); }
    bool rewardedReady() const { return ready_; }
    bool rewardedCompletes() const { return completes_; }

    bool isRewardedVideoAvailable() const override { return ready_; }
    void showRewardedVideo(RewardedCallback done) override;

private:
    bool ready_ = true;
    bool completes_ = true;
    std::string network_ = "headless";
};

// The desktop stand-in: overlays drawn with the UI. Needs a running world for the overlay.
std::unique_ptr<Ads> makeDesktopAds();
// A kit that reaches no advertising network (the browser build's): no adverts, no consent step.
std::unique_ptr<Ads> makeNoAds();

}  // namespace engine
