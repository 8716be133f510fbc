#pragma once

#include "platform/core/Component.h"

namespace lh {

// Makes its object's image the shape that the images below it are drawn in: they show only
// inside it (a cut-out only outside). The shape is the sprite's outline (round for round
// sprites, else the rectangle). Masks inside masks are not supported: an inner one is drawn as a
// plain image.
class Mask : public Component {
  public:
    bool showMaskGraphic = true; ///< draw the mask's own picture as well as using its shape

    static void reflect(TypeBuilder<Mask>& b) { b.field<&Mask::showMaskGraphic>(); }
};

} // namespace lh
