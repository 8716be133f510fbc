#pragma once

#include "platform/ui/Image.h"

namespace lh {

// An image drawn only outside the mask it sits in: a cover with a hole the mask's shape cuts.
class CutoutMask : public Image {
  public:
    // The image's own material, copied, with the stencil comparison turned to not-equal.
    UiMaterial materialForRendering(int maskDepth) const override {
        UiMaterial m = Image::materialForRendering(maskDepth);
        m.setInt("_StencilComp", UiMaterial::NotEqual);
        return m;
    }

    static void reflect(TypeBuilder<CutoutMask>& b) { b.base<Image>(); }
};

} // namespace lh
