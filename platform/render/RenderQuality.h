#pragma once

#include <string_view>

namespace lh {

// How much the window's renderer spends per frame; the settings screen sets it.
struct RenderQuality {
    enum class Shadows { Off, Low, High };
    enum class Preset { Low, Default, High, Custom };

    float renderScale = 1; ///< the 3D view's resolution against the window's, 0.5..1
    Shadows shadows = Shadows::High;
};

// What a preset sets; Custom is what the player set by hand: `custom` is kept.
inline RenderQuality qualityOf(RenderQuality::Preset p, RenderQuality custom) {
    using S = RenderQuality::Shadows;
    switch (p) {
    case RenderQuality::Preset::Low:
        return {0.5f, S::Off};
    case RenderQuality::Preset::Default:
        return {0.75f, S::Low};
    case RenderQuality::Preset::High:
        return {1.0f, S::High};
    case RenderQuality::Preset::Custom:
        break;
    }
    return custom;
}

} // namespace lh
