#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/LayerMask.h"
#include "platform/core/Ref.h"
#include "platform/math/Quat.h"

namespace lh {

class Collider;
class Rigidbody;
class ThirdPersonController;
class WheelCollider;

enum class VehicleType { Car = 0, Motorcycle = 1 };

// The kit's own car or motorcycle on physics wheels, driven by the input facade while the
// character sits in it (IsOn). Caps the speed, keeps a car from rolling, leans a motorcycle into
// turns, rights itself in the air and on its side, and kills the driver on a hard frontal crash.
class Vehicle : public Component {
  public:
    // The last ground probe's hit; a null collider means none.
    struct GroundHit {
        Vec3 point;
        Vec3 normal;
        Ref<Collider> collider;
        static void reflect(RecordBuilder<GroundHit>& b);
    };

    Ref<ThirdPersonController> pl; ///< the player character, found at first frame
    float _horizontal = 0;         ///< steering input, -1..1
    float _vertical = 0;           ///< throttle input, -1..1 (negative: reverse)
    bool _break = false;           ///< brake held
    VehicleType TypeOfVehicle = VehicleType::Car;
    Ref<SceneObject> SteeringWheel;       ///< optional visual steering wheel
    float MaxVelocity = 60;               ///< m/s, speed cap of the body
    float TorqueForce = 2000;             ///< N m per wheel at full throttle
    float BreakForce = 8000;              ///< N m per wheel while braking
    float Friction = 200;                 ///< N m per wheel with no throttle
    float AntiRoll = 50000;               ///< N, anti-roll bar stiffness
    float WheelRotationVelocity = 5;      ///< 1/s, steering ease rate
    float WheelAngleMax = 45;             ///< deg, full lock
    float MotocycleAngleMax = 30;         ///< deg, full lean
    Ref<SceneObject> MotorcycleBodyPivot; ///< ground-aligned, yawed frame; detached at first frame
    Ref<SceneObject> MotorcycleRotZ;      ///< lean node under the body pivot
    float RotZ = 0;                       ///< deg, current lean
    float SmothRotZ = 0;
    float SmothSteeringWheel = 0; ///< deg, eased angle of the visual steering wheel
    float smoothYrotation = 0;
    Ref<SceneObject> PlayerLocation; ///< the seat
    Ref<SceneObject> LeftHandPositionIK;
    Ref<SceneObject> RightHandPositionIK;
    Ref<SceneObject> LeftFootPositionIK;
    Ref<SceneObject> RightFootPositionIK;
    bool AirControl = false; ///< steering torques on the body
    float InAirForce = 0;
    LayerMask WhatIsGround;                         ///< ground probe and overturn box
    Ref<SceneObject> CenterOfMassPosition;          ///< centre of mass and ground probe origin
    std::vector<Ref<WheelCollider>> WheelColliders; ///< car: 0, 1 steer; motorcycle: 0 steers
    std::vector<Ref<SceneObject>> Wheels;           ///< visual wheels, same order
    bool KillPlayerWhenHitsTooHard = false;
    float VelocityToKillPLayer = 30; ///< m/s forward at impact
    Ref<Rigidbody> rb;
    GroundHit hit;
    bool CheckOverturned = false;
    Vec3 OverturnedCheckOfsset; ///< m, vehicle axes
    Vec3 OverturnedCheckScale;  ///< m, half extents
    bool IsOverturned = false;
    bool IsOn = false;             ///< a driver is in; written by the character every frame
    bool OnFloor = false;          ///< the ground probe hit this frame
    bool ControllRotation = false; ///< motorcycle lean allowed (not on "Loop")
    bool GenerateOnStart = false;
    Ref<SceneObject> VehicleMesh;      ///< the visual body the correction copies
    Ref<Collider> MeshColliderCorrect; ///< the correction's collider, on its own object
    Vec3 pos;
    Quat rot;

    // Builds the static mesh-collider copy of VehicleMesh once.
    void GenerateMeshColliderCorrection();
    void UpdateMeshColliderCorrection();
    void ControllMotorcycle();
    void VehicleControl();
    void AntiOverturned();
    void Overturned();
    void InputController();
    void UpdateWheelsMeshes();

    void start() override;
    void update() override;
    void fixedUpdate() override;
    void onCollisionEnter(const Collision& c) override;
    void onDebugDraw(DebugDraw& draw) override;

    static void reflect(TypeBuilder<Vehicle>& b);

  private:
    std::vector<Collider*> overlaps_; // reused by the overturn box
    Vec3 impactVelocity_;             // m/s, the body's velocity going into the last step
};

} // namespace lh
