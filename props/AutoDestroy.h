#pragma once

#include "platform/core/Component.h"

namespace lh {

// Removes its object a while after the object's first frame (scaled time).
class AutoDestroy : public Component {
  public:
    float SecondsToDestroy = 0; ///< s

    void start() override;

    static void reflect(TypeBuilder<AutoDestroy>& b) {
        b.field<&AutoDestroy::SecondsToDestroy>().unit("s");
    }
};

} // namespace lh
