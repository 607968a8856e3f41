// The advertising kit of a build that reaches no advertising network (the browser's): it shows
// no adverts at all, and nothing that looks like one. A banner or interstitial
// request is recorded and shows nothing (an interstitial's close callback runs at once, as
// after a closed advert); a rewarded video is never ready, so the shop says so. With no network
// there is nothing to consent to: the consent step is skipped.
#include "engine/platform/ads.h"

namespace engine {

namespace {
class NoAds : public Ads {
public:
    bool needsConsent() const override { return false; }
    bool isRewardedVideoAvailable() const override { return false; }
    void showRewardedVideo(RewardedCallback) override { ++record_.rewardedRequests; }
};
}  // namespace

std::unique_ptr<Ads> makeNoAds() { return std::make_unique<NoAds>(); }

}  // namespace engine
