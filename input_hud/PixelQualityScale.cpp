/*
 * Sets the screen resolution to a recorded full size divided by the quality factor. The first
 * start records the current size in the settings before lowering it; later starts divide that
 * stored size, so the reduction does not build up from run to run.
 */
#include "input_hud/PixelQualityScale.h"

#include <string>

#include "input_hud/ScreenKeys.h"
#include "platform/core/Log.h"
#include "platform/store/Settings.h"

namespace lh {

void PixelQualityScale::start() {
    using namespace screen_keys;
    // Both sides must be stored; with one missing, the pair is recorded anew.
    if (Settings::has(screenresolutionWid) && Settings::has(screenresolutionHi)) {
        SetRenderResolutionQuality(Settings::get(screenresolutionWid),
                                   Settings::get(screenresolutionHi));
        return;
    }
    Resolution now = Screen::currentResolution();
    Settings::setMany({{screenresolutionWid, now.width}, {screenresolutionHi, now.height}});
    SetRenderResolutionQuality(now.width, now.height);
}

void PixelQualityScale::SetRenderResolutionQuality(int width, int height) {
    start_current_resolution.width = width;
    start_current_resolution.height = height;
    // The cast drops the fraction: 1366 by 768 at quality 1.5 gives 910 by 512.
    const int w = int(float(width) / ResolutionQuality);
    const int h = int(float(height) / ResolutionQuality);
    Screen::setResolution(w, h, true);
    Log::info("Resolution: Width: " + std::to_string(w) + "Height: " + std::to_string(h));
}

void PixelQualityScale::reflect(TypeBuilder<PixelQualityScale>& b) {
    // The lower bound keeps out zero, by which both sides are divided; values under 1 enlarge the
    // size.
    b.field<&PixelQualityScale::ResolutionQuality>().range(0.01, 100);
}

} // namespace lh
