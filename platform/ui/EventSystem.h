#pragma once

#include "platform/core/Component.h"

namespace lh {

// The event dispatcher of a group of widgets: while it is disabled, the widgets on its object and
// below take no pointer events (the game disables it to lock the on-foot controls).
class EventSystem : public Component {
  public:
    static void reflect(TypeBuilder<EventSystem>&) {}
};

} // namespace lh
