#pragma once

#include "platform/core/Component.h"

namespace lh {

// Marks a panel of menu buttons that the keyboard and the game controller reach: while it is the
// topmost one shown, WidgetFocus moves between its buttons. Panels the player drives or walks
// under carry none, so the keys and the pad stay the game's there.
class MenuPanel : public Component {
  public:
    static void reflect(TypeBuilder<MenuPanel>&) {}
};

} // namespace lh
