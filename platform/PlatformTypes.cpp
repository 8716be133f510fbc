/*
 * Puts the platform's own component types, from widgets and rendering to physics and vehicles,
 * into the shared TypeRegistry. Each is registered under its class name as a string, and its
 * header must be included above for the add line to compile.
 */
#include "platform/PlatformTypes.h"

#include "platform/animation/Animator.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshHolder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/MeshScatter.h"
#include "platform/render/Minimap.h"
#include "platform/render/RenderSettings.h"
#include "platform/services/DesktopScreens.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle_package/DrivingButtons.h"
#include "platform/vehicle_package/DrivingCamera.h"
#include "platform/vehicle_package/DrivingControls.h"
#include "platform/vehicle_package/EngineSound.h"
#include "platform/vehicle_package/MinimapIcon.h"
#include "platform/vehicle_package/VehicleController.h"

namespace lh {

void registerPlatformTypes() {
    auto& r = TypeRegistry::get();
    r.add<Canvas>("Canvas");
    r.add<EventSystem>("EventSystem");
    // TextTypeWritter names this type in needs<Text>() and looks it up on its own object in
    // awake().
    r.add<Text>("Text");
    r.add<Image>("Image");
    r.add<Mask>("Mask");
    r.add<Button>("Button");
    r.add<Slider>("Slider");
    r.add<EventTrigger>("EventTrigger");
    r.add<WidgetRect>("WidgetRect");
    r.add<MenuPanel>("MenuPanel");
    r.add<Animator>("Animator");
    r.add<AudioSource>("AudioSource");
    r.add<AudioListener>("AudioListener");
    r.add<Camera>("Camera");
    r.add<MeshRenderer>("MeshRenderer");
    r.add<MeshScatter>("MeshScatter");
    r.add<MeshHolder>("MeshHolder");
    r.add<Light>("Light");
    r.add<RenderSettings>("RenderSettings");
    r.add<Minimap>("Minimap");
    r.add<Rigidbody>("Rigidbody");
    // Box and mesh colliders share this one type. Truck_Collision tells them apart by the shape
    // field, so a shape needs no entry of its own.
    r.add<Collider>("Collider");
    r.add<Joint>("Joint");
    r.add<WheelCollider>("WheelCollider");
    // Truck_Collision requires this type and Rigidbody on the same TruckPlayer object.
    r.add<VehicleController>("VehicleController");
    r.add<DrivingControls>("DrivingControls");
    r.add<DrivingButtons>("DrivingButtons");
    // This is a separate component from Camera: Truck_Collision sets distance, height and pitch
    // here, but switches the driving view on and off through Camera.
    r.add<DrivingCamera>("DrivingCamera");
    r.add<MinimapIcon>("MinimapIcon");
    r.add<EngineSound>("EngineSound");
    r.add<DesktopScreens>("DesktopScreens");
}

} // namespace lh
