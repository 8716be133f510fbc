#pragma once

#include "platform/core/Component.h"
#include "platform/ui/Text.h"

namespace lh {

// The level label; also holds the routine that ends a run as failed.
class Level_NO_Script : public Component {
  public:
    static inline Ref<Level_NO_Script> Instance;
    Ref<Text> levelNo;

    void start() override;
    // Freezes time and shows the fail panel; the run stays frozen until restart or home.
    Routine loadFail();

    static void reflect(TypeBuilder<Level_NO_Script>& b) {
        b.field<&Level_NO_Script::levelNo>().required().field<&Instance>();
        b.op<&Level_NO_Script::loadFail>();
    }
};

} // namespace lh
