#pragma once

#include "platform/core/Component.h"

namespace lh {

// Deactivates its object once, a while after the object's first frame (scaled time).
class AutoDisable : public Component {
  public:
    float SecondsToDisable = 0; ///< s

    void start() override;
    void Disable();

    static void reflect(TypeBuilder<AutoDisable>& b) {
        b.field<&AutoDisable::SecondsToDisable>().unit("s");
        b.op<&AutoDisable::Disable>();
    }
};

} // namespace lh
