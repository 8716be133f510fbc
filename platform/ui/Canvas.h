#pragma once

#include "platform/core/Component.h"

namespace lh {

// The root of a group of widgets drawn over the view.
class Canvas : public Component {
  public:
    int sortingOrder = 0; ///< higher draws on top

    static void reflect(TypeBuilder<Canvas>& b) { b.field<&Canvas::sortingOrder>(); }
};

} // namespace lh
