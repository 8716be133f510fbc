#pragma once

#include "platform/core/Component.h"
#include "platform/math/Vec3.h"

namespace lh {

class ThirdPersonController;

// A double door whose two leaves slide apart along their own right axes while the player is
// near, and back when the player leaves.
class SciFiDoor : public Component {
  public:
    float PlayerDistanceToOpen = 5; ///< m from the door object; at exactly this the door closes
    float DoorMovementLenght = 2;   ///< m each leaf slides
    float DoorSpeed = 8;            ///< 1/s, easing rate of the leaves
    Ref<SceneObject> LeftDoor;
    Ref<SceneObject> RightDoor;
    Vec3 RightDoorStartPosition; ///< world, closed
    Vec3 LeftDoorStartPosition;
    Vec3 rightDoorOpenedPosition; ///< world, open
    Vec3 leftDoorOpenedPosition;
    Ref<ThirdPersonController> player;

    void start() override;
    void update() override;
    void onDebugDraw(DebugDraw& draw) override;

    static void reflect(TypeBuilder<SciFiDoor>& b) {
        b.field<&SciFiDoor::PlayerDistanceToOpen>()
            .unit("m")
            .field<&SciFiDoor::DoorMovementLenght>()
            .unit("m")
            .field<&SciFiDoor::DoorSpeed>()
            .unit("1/s")
            .field<&SciFiDoor::LeftDoor>()
            .required()
            .field<&SciFiDoor::RightDoor>()
            .required()
            .field<&SciFiDoor::RightDoorStartPosition>()
            .state()
            .field<&SciFiDoor::LeftDoorStartPosition>()
            .state()
            .field<&SciFiDoor::rightDoorOpenedPosition>()
            .state()
            .field<&SciFiDoor::leftDoorOpenedPosition>()
            .state()
            .field<&SciFiDoor::player>()
            .state();
    }
};

} // namespace lh
