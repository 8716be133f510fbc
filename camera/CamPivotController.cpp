#include "camera/CamPivotController.h"

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"

namespace lh {

void CamPivotController::Shake(float Strenght) {
    if (CameraShakeWhenShooting) rotX += CameraShakeSensibility * Strenght;
}

void CamPivotController::DoSlowMotion(float timescale, float duration) {
    SlowDownFactor = timescale;
    SlowDownLenght = duration;
    Time& t = engine().time;
    t.timeScale = timescale;
    t.fixedDeltaTime = t.timeScale * 0.02f;
    invoke("DisableSlowmotion", duration * 0.4f);
}

void CamPivotController::DisableSlowmotion() {
    SlowDownFactor = 1;
    SlowDownLenght = 1;
    Time& t = engine().time;
    t.timeScale = 1;
    t.fixedDeltaTime = t.timeScale * 0.02f;
}

void CamPivotController::onEnable() {
    mCamera = object().getComponentInChildren<Camera>(true);
}

void CamPivotController::start() {
    mCamera = object().getComponentInChildren<Camera>(true);
    if (mCamera) StartCameraFOV = mCamera->fieldOfView;
    StartTargetHeight = TargetHeight;
    engine().time.targetFrameRate = FPS_Limit;
}

void CamPivotController::update() {
    if (EnableSlowmotion) {
        Time& t = engine().time;
        t.timeScale = clamp(t.timeScale + (1 / SlowDownLenght) * t.unscaledDeltaTime, 0, 1);
        if (Input::getKeyUp("L")) DoSlowMotion(0.1f, 10);
    }
}

void CamPivotController::fixedUpdate() {}

void CamPivotController::lateUpdate() {}

void CamPivotController::onDebugDraw(DebugDraw&) {}

void CamPivotController::reflect(TypeBuilder<CamPivotController>& b) {
    using C = CamPivotController;
    b.field<&C::SpineTarget>()
        .state()
        .field<&C::mCamera>()
        .state()
        .field<&C::StartCameraFOV>()
        .unit("deg")
        .state()
        .field<&C::IsMobile>()
        .state()
        .field<&C::MovementSpeed>()
        .unit("1/s")
        .field<&C::CameraShakeWhenShooting>()
        .field<&C::CameraShakeSensibility>()
        .field<&C::CameraCollisionLayer>()
        .field<&C::CameraCollisionDrivingLayer>()
        .field<&C::RotationSpeed>()
        .field<&C::Distance>()
        .unit("m")
        .field<&C::IsArmedDistance>()
        .unit("m")
        .field<&C::ActualDistance>()
        .unit("m")
        .field<&C::FPS_Limit>()
        .field<&C::TargetHeight>()
        .unit("m")
        .field<&C::StartTargetHeight>()
        .unit("m")
        .state()
        .field<&C::X_adjust>()
        .unit("m")
        .field<&C::Y_adjust>()
        .unit("m")
        .field<&C::Aiming>()
        .state()
        .field<&C::DistanceCarDriving>()
        .unit("m")
        .field<&C::DistanceMotocycleDriving>()
        .unit("m")
        .field<&C::TargetHeightDriving>()
        .unit("m")
        .field<&C::X_adjustDriving>()
        .unit("m")
        .field<&C::Y_adjustDriving>()
        .unit("m")
        .field<&C::Z_adjustDriving>()
        .unit("m")
        .field<&C::VehicleCameraAutoRotation>()
        .state()
        .field<&C::CurrentTimeToAutoRotation>()
        .unit("s")
        .state()
        .field<&C::MinRotation>()
        .unit("deg")
        .field<&C::MaxRotation>()
        .unit("deg")
        .field<&C::rotX>()
        .unit("deg")
        .state()
        .field<&C::rotY>()
        .unit("deg")
        .state()
        .field<&C::xmouse>()
        .unit("deg")
        .state()
        .field<&C::ymouse>()
        .unit("deg")
        .state()
        .field<&C::rotxtarget>()
        .unit("deg")
        .state()
        .field<&C::EnableSlowmotion>()
        .field<&C::SlowDownFactor>()
        .state()
        .field<&C::SlowDownLenght>()
        .unit("s")
        .state();
    b.op<&C::Shake>().op<&C::DisableSlowmotion>();
}

} // namespace lh
