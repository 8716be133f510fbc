/*
 * Adds the orbit camera component to the shared type registry.
 */
#include "camera/CameraTypes.h"

#include "camera/CamPivotController.h"

namespace lh {

void registerCameraTypes() {
    TypeRegistry::get().add<CamPivotController>("CamPivotController");
}

} // namespace lh
