#pragma once

#include "platform/core/Component.h"
#include "platform/render/Camera.h"

namespace lh {

// Turns a camera on while its object is shown. With `keep` the camera stays on once shown: a
// finish whose vehicle went out of sight goes on showing the finish under the closing panel.
class CameraCue : public Component {
  public:
    Ref<Camera> camera;
    bool keep = false;

    void onEnable() override;
    void onDisable() override;

    static void reflect(TypeBuilder<CameraCue>& b) {
        b.field<&CameraCue::camera>().required().field<&CameraCue::keep>();
    }
};

} // namespace lh
