#pragma once

#include "platform/core/Module.h"
#include "platform/core/Routine.h"

namespace lh {

// The advertising service. This build shows nothing: each operation is recorded as an "ads"
// service call, and the banners the service would hold are tracked so that "destroy if one
// exists" tells the truth. One per engine, made by the bootstrap.
class Ads : public Module {
  public:
    enum class Banner { None, Shown, Hidden };
    Banner topLeft = Banner::None;
    Banner topRight = Banner::None;
    Banner bottomLeft = Banner::None; ///< the rectangle banner

    static constexpr float kLoadingCoverSeconds = 1;

    static Ads& current();

    static void showTopLeftBanner();
    static void showTopRightBanner();
    static void showBottomLeftRectangle();
    static void hideTopLeftBanner();
    static void hideBottomLeftBanner();
    // Recorded only when there was a banner to destroy.
    static void destroyTopLeftBannerIfExists();
    static void destroyBottomLeftBannerIfExists();
    static bool hasBottomLeftBanner();
    static void showFullScreenAdvert();
    // The service's own loading cover for kLoadingCoverSeconds of scaled time, then a full-screen
    // advert. Start it on the component that owns the wait: startRoutine(Ads::loadingAdvert()).
    static Routine loadingAdvert();
};

} // namespace lh
