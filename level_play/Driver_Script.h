#pragma once

#include "platform/core/Component.h"

namespace lh {

// On the driver: shows the enter button while he stands in a boarding zone (tag "Enter").
class Driver_Script : public Component {
  public:
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    Routine ZoneEntered(Ref<SceneObject> zone);
    Routine ZoneLeft(Ref<SceneObject> zone);

    static void reflect(TypeBuilder<Driver_Script>&) {}
};

} // namespace lh
