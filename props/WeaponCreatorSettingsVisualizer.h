#pragma once

#include "platform/core/Component.h"

namespace lh {

// A scene editor's view of a weapon's shot position and left-hand pose. A running game has no
// use for it: it removes itself when it is made.
class WeaponCreatorSettingsVisualizer : public Component {
  public:
    void awake() override;
};

} // namespace lh
