#pragma once

#include <string>

#include "platform/core/Component.h"

namespace lh {

// A trigger that replaces the scene with another when the player enters it.
class SimpleLevelTransition : public Component {
  public:
    std::string DesiredLevelName = "Hub"; ///< a scene of the build list

    void onTriggerEnter(Collider& other) override;

    static void reflect(TypeBuilder<SimpleLevelTransition>& b) {
        b.field<&SimpleLevelTransition::DesiredLevelName>();
    }
};

} // namespace lh
