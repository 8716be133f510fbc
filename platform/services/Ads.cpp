/*
 * Keeps a small state for each banner and records advert operations as service calls. The public
 * functions find the engine's Ads through current() and pass one of its banners to the shared
 * helpers, which decide both the new state and whether the call is recorded.
 */
#include "platform/services/Ads.h"

#include <stdexcept>

#include "platform/core/Engine.h"

namespace lh {

namespace {
void record(const char* call) {
    engine().services.record("ads", call);
}

void show(Ads::Banner& b, const char* call) {
    b = Ads::Banner::Shown;
    record(call);
}
void hide(Ads::Banner& b, const char* call) {
    // Hiding a banner that was never shown leaves it at None, so a later destroy still finds
    // nothing; the call is recorded either way.
    if (b == Ads::Banner::Shown) b = Ads::Banner::Hidden;
    record(call);
}
void destroyIfExists(Ads::Banner& b, const char* call) {
    if (b == Ads::Banner::None) return;
    b = Ads::Banner::None;
    record(call);
}
} // namespace

Ads& Ads::current() {
    Ads* a = engine().servers().ads;
    if (!a) throw std::logic_error("the engine has no advert service (not built by the bootstrap)");
    return *a;
}

void Ads::showTopLeftBanner() {
    show(current().topLeft, "showTopLeftBanner");
}
void Ads::showTopRightBanner() {
    show(current().topRight, "showTopRightBanner");
}
void Ads::showBottomLeftRectangle() {
    show(current().bottomLeft, "showBottomLeftRectangle");
}
void Ads::hideTopLeftBanner() {
    hide(current().topLeft, "hideTopLeftBanner");
}
void Ads::hideBottomLeftBanner() {
    hide(current().bottomLeft, "hideBottomLeftBanner");
}

void Ads::destroyTopLeftBannerIfExists() {
    destroyIfExists(current().topLeft, "destroyTopLeftBanner");
}
void Ads::destroyBottomLeftBannerIfExists() {
    destroyIfExists(current().bottomLeft, "destroyBottomLeftBanner");
}

bool Ads::hasBottomLeftBanner() {
    // A hidden banner still counts as existing until it is destroyed.
    return current().bottomLeft != Banner::None;
}

void Ads::showFullScreenAdvert() {
    record("showFullScreenAdvert");
}

Routine Ads::loadingAdvert() {
    record("showLoadingCover");
    co_await WaitSeconds{kLoadingCoverSeconds};
    record("hideLoadingCover");
    showFullScreenAdvert();
}

} // namespace lh
