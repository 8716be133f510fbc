#pragma once

#include "platform/core/Component.h"

namespace lh {

// The widget event dispatcher: while a scene has one and none is enabled, pointer events are
// dropped (the game disables it to lock the on-foot controls).
class EventSystem : public Component {
public:
    static void reflect(TypeBuilder<EventSystem>&) {}
};

} // namespace lh
