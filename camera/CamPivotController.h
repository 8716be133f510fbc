#pragma once

#include "platform/core/Component.h"
#include "platform/core/LayerMask.h"
#include "platform/core/Ref.h"

namespace lh {

class Camera;
class ThirdPersonController;
class Touchfield;

// The kit's orbit camera: a component on an invisible pivot whose descendants hold the rendering
// camera. The pivot follows the character (or the kit vehicle it drives) on the physics step and
// turns by the rotate axes; late update places the camera behind it, clear of walls. It also owns
// slow motion (time scale and fixed step length) and the recoil shake of the pitch.
class CamPivotController : public Component {
  public:
    Ref<ThirdPersonController> PlayerTarget; ///< the followed character; the first one if empty
    Ref<SceneObject> SpineTarget;            ///< the character's spine bone, set at first frame
    Ref<Camera> mCamera;                     ///< the first camera on the pivot or below it
    float StartCameraFOV = 0;                ///< deg, the camera's view angle at first frame
    bool IsMobile = false;                   ///< copied from the HUD manager at first frame
    Ref<Touchfield> touchfield;              ///< on "Touch"; mobile only
    Ref<Touchfield> touch_shootbutton;       ///< on "ShotButton"; mobile only
    float MovementSpeed = 25;                ///< 1/s, follow rate of the pivot
    bool CameraShakeWhenShooting = true;     ///< enables Shake
    float CameraShakeSensibility = 0.5f;     ///< multiplier of every shake
    LayerMask CameraCollisionLayer;          ///< what blocks the camera on foot
    LayerMask CameraCollisionDrivingLayer;   ///< what blocks the camera while driving
    float RotationSpeed = 5;                 ///< multiplier of the rotate input, deg
    float Distance = 3;                      ///< m, on foot unarmed, and the death view
    float IsArmedDistance = 1;               ///< m, on foot while armed
    float ActualDistance = 5;                ///< m, eased towards one of the two above
    int FPS_Limit = 60;                      ///< target frame rate set at first frame
    float TargetHeight = 0;                  ///< m above the spine bone, along the character's up
    float StartTargetHeight = 0;             ///< m, TargetHeight at first frame
    float X_adjust = 0.6f;                   ///< m, sideways camera offset on foot
    float Y_adjust = 0.45f;                  ///< m, upward camera offset on foot
    bool Aiming = false;                     ///< the character's IsAiming at the last late update
    float DistanceCarDriving = 7;            ///< m
    float DistanceMotocycleDriving = 5;      ///< m
    float TargetHeightDriving = 1.3f;        ///< m (kept for scenes; unused)
    float X_adjustDriving = 0;               ///< m, sideways camera offset while driving
    float Y_adjustDriving = 0;               ///< m, pivot height and camera lift while driving
    float Z_adjustDriving = 1;               ///< m, pivot ahead of the vehicle while driving
    bool VehicleCameraAutoRotation = false;  ///< swinging back behind the vehicle
    float CurrentTimeToAutoRotation = 0;     ///< s without rotate input, counted to 3
    float MinRotation = -80;                 ///< deg, lowest pitch target
    float MaxRotation = 80;                  ///< deg, highest pitch target
    float rotX = 0;                          ///< deg, pitch of the pivot
    float rotY = 0;                          ///< deg, yaw of the pivot (never wrapped)
    float xmouse = 0;                        ///< deg, this frame's pitch input
    float ymouse = 0;                        ///< deg, this frame's yaw input
    float rotxtarget = 0;                    ///< deg, pitch target
    bool EnableSlowmotion = true;            ///< time-scale recovery and the L key
    float SlowDownFactor = 0.05f;            ///< time scale of the last slow motion
    float SlowDownLenght = 1;                ///< s; the time scale recovers by 1/this per real s

    // Adds CameraShakeSensibility x Strenght to the pitch (not to its target) when enabled.
    void Shake(float Strenght);
    // Time scale := timescale, fixed step := timescale x 0.02, DisableSlowmotion after
    // duration x 0.4 scaled seconds. Nothing while time is frozen (scale 0).
    void DoSlowMotion(float timescale, float duration);
    // Time scale 1, fixed step 0.02.
    void DisableSlowmotion();

    void onEnable() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;
    void lateUpdate() override;
    void onDebugDraw(DebugDraw& draw) override;

    // In the .cpp: the table names types only forward-declared here.
    static void reflect(TypeBuilder<CamPivotController>& b);

  private:
    static bool frozen();
};

} // namespace lh
