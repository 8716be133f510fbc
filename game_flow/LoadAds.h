#pragma once

#include "platform/core/Component.h"

namespace lh {

// Put on a panel: adverts are shown while the panel is enabled.
class LoadAds : public Component {
  public:
    void onEnable() override;
    void onDisable() override;

    static void reflect(TypeBuilder<LoadAds>&) {}
};

} // namespace lh
