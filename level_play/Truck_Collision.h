#pragma once

#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"

namespace lh {

// On the player vehicle: turns the loading bay, the delivery point and loose props it drives
// into into level progress.
class Truck_Collision : public Component {
  public:
    static inline Ref<Truck_Collision> Instance;
    Ref<SceneObject> TruckPlayer;  ///< carries the body and the vehicle controller
    Ref<SceneObject> EnterTrigger; ///< boarding zone at the truck
    Ref<SceneObject> Finish_Scene;
    Ref<SceneObject> Effects_Finish;
    std::vector<Ref<SceneObject>> Pick_Traielrs; ///< per-level targets, loaded cargo, deliveries
    std::vector<Ref<SceneObject>> All_Trailers;  ///< start trailers of levels 2 and 4, cargo group
    Ref<AudioSource> Crashedsound;

    void start() override;
    void onTriggerEnter(Collider& Attach) override;

    Routine Delay();                           ///< holds the truck until its engine starts
    Routine Attached(Ref<SceneObject> Attach); ///< one per entered trigger

    static void reflect(TypeBuilder<Truck_Collision>& b) {
        b.field<&Instance>()
            .field<&Truck_Collision::TruckPlayer>()
            .required()
            .field<&Truck_Collision::EnterTrigger>()
            .field<&Truck_Collision::Finish_Scene>()
            .required()
            .field<&Truck_Collision::Effects_Finish>()
            .field<&Truck_Collision::Pick_Traielrs>()
            .field<&Truck_Collision::All_Trailers>()
            .field<&Truck_Collision::Crashedsound>();
        b.op<&Truck_Collision::Delay>();
    }

  private:
    void hold(SceneObject& attach);
    void release();
    void drivingView(bool on);
};

} // namespace lh
