#include "platform/PlatformTypes.h"

#include "platform/animation/Animator.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle_package/DrivingButtons.h"
#include "platform/vehicle_package/DrivingCamera.h"
#include "platform/vehicle_package/DrivingControls.h"
#include "platform/vehicle_package/MinimapIcon.h"
#include "platform/vehicle_package/VehicleController.h"

namespace lh {

void registerPlatformTypes() {
    auto& r = TypeRegistry::get();
    r.add<Canvas>();
    r.add<EventSystem>();
    r.add<Text>();
    r.add<Image>();
    r.add<Button>();
    r.add<Slider>();
    r.add<EventTrigger>();
    r.add<Animator>();
    r.add<AudioSource>();
    r.add<AudioListener>();
    r.add<Camera>();
    r.add<MeshRenderer>();
    r.add<Rigidbody>();
    r.add<Collider>();
    r.add<WheelCollider>();
    r.add<VehicleController>();
    r.add<DrivingControls>();
    r.add<DrivingButtons>();
    r.add<DrivingCamera>();
    r.add<MinimapIcon>();
}

} // namespace lh
