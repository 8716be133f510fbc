#pragma once

#include "platform/core/Component.h"
#include "platform/math/Vec3.h"

namespace lh {

// Where a widget sits on its canvas, in the canvas's reference pixels (origin top left, y down):
// its centre is `position` away from the `anchor` point of the parent rectangle (the nearest
// ancestor with a rectangle, else the whole canvas), given as fractions of that rectangle, so
// (0, 0) anchors to its top-left corner and (1, 1) to its bottom-right one. Only x and y count.
// A widget without one is reached by path only, never by screen position.
class WidgetRect : public Component {
  public:
    Vec3 anchor{0.5f, 0.5f, 0};
    Vec3 position;
    Vec3 size{160, 40, 0};

    static void reflect(TypeBuilder<WidgetRect>& b) {
        b.field<&WidgetRect::anchor>().field<&WidgetRect::position>().field<&WidgetRect::size>();
    }
};

} // namespace lh
