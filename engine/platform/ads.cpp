/*
 * Holds the one installed ads object and the record keeping behind its calls. The object is
 * created on first use, as a headless one, so instance() always has something to return.
 */
#include "engine/platform/ads.h"

#include "engine/core/log.h"

namespace engine {

namespace {
std::unique_ptr<Ads>& slot() {
    static std::unique_ptr<Ads> ads;
    return ads;
}
}  // namespace

Ads& Ads::instance() {
    auto& s = slot();
    if (!s) s = std::make_unique<HeadlessAds>();
    return *s;
}

// The previous object is destroyed here, so references obtained from instance() earlier must not
// be used afterwards.
void Ads::setInstance(std::unique_ptr<Ads> ads) { slot() = std::move(ads); }

void Ads::showBanner(BannerPosition pos, BannerType type) {
    record_.bannerVisible = true;
    record_.bannerPosition = pos;
    record_.bannerType = type;
    ++record_.bannerShows;
}

void Ads::showInterstitial(std::function<void()> onClosed) {
    ++record_.interstitials;
    if (onClosed) onClosed();
}

void HeadlessAds::showRewardedVideo(RewardedCallback done) {
    ++record_.rewardedRequests;
    if (!ready_) return;  // no network can serve it: nothing happens
    ++record_.rewardedShown;
    if (done) done(completes_, network_);
}

}  // namespace engine
