#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace lh {

// Tab shows or hides one scene object.
class HideUI : public Component {
  public:
    Ref<SceneObject> target;

    void update() override;

    static void reflect(TypeBuilder<HideUI>& b) { b.field<&HideUI::target>(); }
};

} // namespace lh
