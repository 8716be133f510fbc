#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/vehicle_package/DrivingCamera.h"

namespace lh {

// The scene registry: the objects every part of the level run reaches.
class Truck_Loader : public Component {
  public:
    Ref<SceneObject> BranticTruck1;    ///< the player truck
    Ref<SceneObject> Driver_Men;       ///< the driver on foot
    Ref<SceneObject> Main_DriveCanvas; ///< driving controls canvas
    Ref<SceneObject>
        DriverCanvas_Parrent;           ///< child 0: on-foot controls; carries the event dispatcher
    Ref<SceneObject> Camera_Controller; ///< on-foot camera rig
    Ref<SceneObject> Enter_Button;
    Ref<SceneObject> ExitButton;
    Ref<SceneObject> Driver_Pos;        ///< where the driver is set down on leaving
    Ref<SceneObject> Map_Cube;          ///< map marker
    std::vector<Ref<SceneObject>> Cars; ///< level 3's two cars
    Ref<SceneObject> Cam;               ///< carries the driving view's camera
    Ref<DrivingCamera> Camera_Distance;
    static inline Ref<Truck_Loader> Instance;
    bool Driver = true; ///< true while the driver is on foot

    void start() override { Instance = this; }

    static void reflect(TypeBuilder<Truck_Loader>& b) {
        b.field<&Truck_Loader::BranticTruck1>()
            .required()
            .field<&Truck_Loader::Driver_Men>()
            .required()
            .field<&Truck_Loader::Main_DriveCanvas>()
            .required()
            .field<&Truck_Loader::DriverCanvas_Parrent>()
            .required()
            .field<&Truck_Loader::Camera_Controller>()
            .required()
            .field<&Truck_Loader::Enter_Button>()
            .field<&Truck_Loader::ExitButton>()
            .field<&Truck_Loader::Driver_Pos>()
            .field<&Truck_Loader::Map_Cube>()
            .required()
            .field<&Truck_Loader::Cars>()
            .field<&Truck_Loader::Cam>()
            .field<&Truck_Loader::Camera_Distance>()
            .field<&Instance>()
            .field<&Truck_Loader::Driver>()
            .executionOrder(-50); // publishes before the level setup reads it
    }
};

} // namespace lh
