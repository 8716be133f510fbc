#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/math/Color.h"
#include "platform/ui/UiMaterial.h"

namespace lh {

// A picture widget: sprite by name, tint colour and a fill amount for bars and dials.
class Image : public Component {
  public:
    std::string sprite;
    Color color;
    float fillAmount = 1; ///< 0..1, the shown part

    // What the picture is drawn with, `maskDepth` masks deep (0: under none): inside a mask it
    // shows only where the mask's shape is.
    virtual UiMaterial materialForRendering(int maskDepth) const {
        UiMaterial m;
        if (maskDepth > 0) {
            m.setInt("_StencilComp", UiMaterial::Equal);
            m.setInt("_Stencil", maskDepth);
        }
        return m;
    }

    static void reflect(TypeBuilder<Image>& b) {
        b.field<&Image::sprite>().field<&Image::color>().field<&Image::fillAmount>().range(0, 1);
    }
};

} // namespace lh
