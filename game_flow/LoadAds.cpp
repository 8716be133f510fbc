/*
 * Requests the adverts when the component is enabled and hides banners when it is disabled.
 */
#include "game_flow/LoadAds.h"

#include "platform/services/Ads.h"

namespace lh {

void LoadAds::onEnable() {
    Ads::showFullScreenAdvert();
    Ads::showTopLeftBanner();
    Ads::showBottomLeftRectangle();
}

void LoadAds::onDisable() {
    Ads::hideTopLeftBanner();
    Ads::hideBottomLeftBanner();
}

} // namespace lh
