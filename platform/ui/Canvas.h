#pragma once

#include "platform/core/Component.h"
#include "platform/math/Vec3.h"

namespace lh {

// The root of a group of widgets drawn over the view. Widget rectangles are given in reference
// pixels and scale with the screen, by the smaller of its width and height ratios, so the whole
// reference area stays on screen and anchors hold to the screen's edges.
class Canvas : public Component {
  public:
    int sortingOrder = 0; ///< higher draws on top
    Vec3 referenceResolution{1280, 720, 0};

    static void reflect(TypeBuilder<Canvas>& b) {
        b.field<&Canvas::sortingOrder>().field<&Canvas::referenceResolution>();
    }
};

} // namespace lh
