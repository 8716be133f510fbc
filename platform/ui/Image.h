#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/math/Color.h"

namespace lh {

// A picture widget: sprite by name, tint colour and a fill amount for bars and dials.
class Image : public Component {
  public:
    std::string sprite;
    Color color;
    float fillAmount = 1; ///< 0..1, the shown part

    static void reflect(TypeBuilder<Image>& b) {
        b.field<&Image::sprite>().field<&Image::color>().field<&Image::fillAmount>().range(0, 1);
    }
};

} // namespace lh
