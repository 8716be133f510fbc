/*
 * Drives a third-person camera from a pivot object that turns with the look input and trails the
 * character or the vehicle being driven. Each update turns input into pitch and yaw, fixedUpdate
 * eases the pivot towards its target, and lateUpdate places the camera behind the pivot, or at the
 * weapon when aiming, and pulls it in front of obstacles. The phases share the rotation angles,
 * the Aiming flag and ActualDistance, some of which take effect a frame after they are set. It
 * also runs slow motion through the engine's time scale and fixed step, which other parts of the
 * class read back.
 */
#include "camera/CamPivotController.h"

#include "character/ThirdPersonController.h"
#include "character/Weapon.h"
#include "input_hud/FindActiveObject.h"
#include "input_hud/GameManagerAndUI.h"
#include "input_hud/Touchfield.h"
#include "input_hud/TovInput.h"
#include "platform/animation/Animator.h"
#include "platform/core/DebugDraw.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/services/App.h"
#include "vehicle/Vehicle.h"

namespace lh {

namespace {

// The vehicle the character drives; none while on foot, or when the vehicle is gone (then the
// camera frames the character as on foot instead of failing every frame).
Vehicle* drivenVehicle(const ThirdPersonController& pl) {
    return pl.IsDriving ? pl.VehicleInArea.get() : nullptr;
}

} // namespace

// Kicks rotX but not rotxtarget, so update eases the kick away by itself. At the normal step of
// 0.02 it closes 0.02 * 30 = 60% of the gap per frame: a kick of 1 degree leaves 0.4, then 0.16.
void CamPivotController::Shake(float Strenght) {
    if (CameraShakeWhenShooting) rotX += CameraShakeSensibility * Strenght;
}

void CamPivotController::DoSlowMotion(float timescale, float duration) {
    // During a freeze the scale must stay 0, so a request is dropped, not queued.
    if (frozen()) return;
    SlowDownFactor = timescale;
    SlowDownLenght = duration;
    Time& t = engine().time;
    t.timeScale = timescale;
    // The physics step shrinks with the scale: a timescale of 0.1 gives a step of 0.002. It keeps
    // that value until DisableSlowmotion, even while update raises timeScale.
    t.fixedDeltaTime = t.timeScale * 0.02f;
    // Full speed is restored after 40% of the duration, cutting the ramp in update short: a
    // duration of 10 schedules the end at 4.
    invoke("DisableSlowmotion", duration * 0.4f);
}

bool CamPivotController::frozen() {
    return engine().time.timeScale == 0;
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
    // A Camera on this object or below it is a precondition: the next line reads its field of view
    // without a check.
    mCamera = object().getComponentInChildren<Camera>(true);
    StartCameraFOV = mCamera->fieldOfView;
    if (const GameManagerAndUI* game = engine().findObjectOfType<GameManagerAndUI>())
        IsMobile = game->IsMobile;
    StartTargetHeight = TargetHeight;
    // A target assigned beforehand wins; the search only fills an empty one.
    if (!PlayerTarget) PlayerTarget = engine().findObjectOfType<ThirdPersonController>();
    if (ThirdPersonController* pl = PlayerTarget.get()) {
        // Starts the yaw at the character's own, so the first view looks the way the character
        // faces.
        rotY = pl->object().eulerAngles().y;
        if (const Animator* anim = pl->object().getComponent<Animator>())
            SpineTarget = anim->getBoneTransform(HumanBone::Spine);
    }
    if (IsMobile) {
        if (SceneObject* o = findActiveObjectNamed("Touch"))
            touchfield = o->getComponent<Touchfield>();
        if (SceneObject* o = findActiveObjectNamed("ShotButton"))
            touch_shootbutton = o->getComponent<Touchfield>();
    } else {
        App::lockCursor(true);
    }
    engine().time.targetFrameRate = FPS_Limit;
}

void CamPivotController::update() {
    if (!PlayerTarget) return; // nothing to follow
    ThirdPersonController& pl = *PlayerTarget;
    Time& t = engine().time;
    if (!pl.IsDead) {
        float speed = Aiming ? 50.0f : 100.0f;
        float dt = t.deltaTime();
        xmouse = TovInput::GetAxis(TovInput::Axis::RotateVertical) * speed * dt;
        ymouse = TovInput::GetAxis(TovInput::Axis::RotateHorizontal) * speed * dt;
        // Only the target pitch is clamped; rotX follows it and may pass the limits for a moment
        // after a Shake.
        rotxtarget = clamp(rotxtarget - xmouse * RotationSpeed, MinRotation, MaxRotation);
        // The fixed step, not the frame time: slow motion slows the pitch easing with it.
        rotX += (rotxtarget - rotX) * clamp01(t.fixedDeltaTime * 30);
        rotY += ymouse * RotationSpeed;
        object().setEulerAngles({rotX, rotY, 0});

        if (Vehicle* vehicle = drivenVehicle(pl)) {
            // Any look input stops the swing-back and restarts its wait, which runs to 3 seconds
            // of game time and only while driving.
            if (xmouse != 0 || ymouse != 0) {
                CurrentTimeToAutoRotation = 0;
                VehicleCameraAutoRotation = false;
            } else if (VehicleCameraAutoRotation) {
                Vec3 e = vehicle->object().eulerAngles();
                rotY = angleLerp(rotY, e.y, dt * 2);
                // Both angles changed here reach the pivot next frame, since its rotation is
                // already set; by then the pitch target has been clamped again.
                rotxtarget = angleLerp(rotxtarget, e.x, dt * 5);
            }
            if (!VehicleCameraAutoRotation) {
                CurrentTimeToAutoRotation += dt;
                if (CurrentTimeToAutoRotation >= 3) {
                    VehicleCameraAutoRotation = true;
                    CurrentTimeToAutoRotation = 0;
                }
            }
        }
    }
    // A scale of 0 is the game's freeze (the fail panel): it holds until the game itself ends it.
    if (EnableSlowmotion && !frozen()) {
        // Climbs by 1 / SlowDownLenght per real second: from 0.1 with a length of 10, one second
        // gives 0.2. While slow motion is enabled this also lifts any other scale between 0 and 1
        // back to 1.
        t.timeScale = clamp(t.timeScale + (1 / SlowDownLenght) * t.unscaledDeltaTime, 0, 1);
        if (Input::getKeyUp("L")) DoSlowMotion(0.1f, 10);
    }
}

void CamPivotController::fixedUpdate() {
    if (!PlayerTarget) return;
    ThirdPersonController& pl = *PlayerTarget;
    // After death lateUpdate pins the pivot to the spine, so following stops here.
    if (pl.IsDead) return;
    Vec3 target;
    if (Vehicle* vehicle = drivenVehicle(pl)) {
        SceneObject& v = vehicle->object();
        // The height offset runs along the character's up axis, the forward offset along the
        // vehicle's.
        target = v.position() + pl.object().up() * Y_adjustDriving + v.forward() * Z_adjustDriving;
    } else {
        target = pl.HumanoidSpine->position() + pl.object().up() * TargetHeight;
    }
    object().setPosition(
        lerp(object().position(), target, clamp01(MovementSpeed * engine().time.fixedDeltaTime)));
}

void CamPivotController::lateUpdate() {
    if (!PlayerTarget) return;
    ThirdPersonController& pl = *PlayerTarget;
    Camera& cam = *mCamera;
    SceneObject& camObj = cam.object();
    SceneObject& pivot = object();
    float dt = engine().time.deltaTime();
    Vec3 pivotPos = pivot.position();
    Vec3 forward = pivot.forward(), right = pivot.right(), up = pivot.up();
    Vec3 camPos = camObj.position();

    Vehicle* vehicle = drivenVehicle(pl);
    // Aiming still holds last frame's value here. While it is set, camPos starts from where the
    // camera already is, and the weapon branch below normally replaces it.
    if (!vehicle && !Aiming)
        camPos = pivotPos - forward * ActualDistance + right * X_adjust + up * Y_adjust;

    Aiming = pl.IsAiming;
    float fovTarget = StartCameraFOV, fovRate = 10;
    if (Aiming) {
        const Weapon* weapon = pl.WeaponInUse.get();
        if (weapon && weapon->AimMode != WeaponAimMode::None) {
            const SceneObject& w = weapon->object();
            const Vec3 at = weapon->CameraAimingPosition;
            // Sideways and height offsets follow the weapon's axes, but depth follows the pivot's
            // forward, so the view keeps to the look direction.
            camPos = w.position() + w.right() * at.x + w.up() * at.y + forward * at.z;
            fovTarget = weapon->CameraFOV;
            fovRate = 15;
        }
    }
    // The clamp stops a long frame from overshooting. At 60 frames a second a rate of 15 closes a
    // quarter of the gap per frame.
    cam.fieldOfView += (fovTarget - cam.fieldOfView) * clamp01(dt * fovRate);

    if (pl.IsDead) {
        Vec3 spine = pl.HumanoidSpine->position();
        pivot.setPosition(spine);
        pivotPos = spine;
        camPos = spine - forward * Distance + right * 1.0f;
        camObj.setPosition(camPos);
        // The camera has to be in place before it turns to the spine. The obstacle check below may
        // still move it, without turning it again.
        camObj.lookAt(spine);
    }

    // Drawing or putting away a weapon changes the distance gradually; camPos was computed above,
    // so the new value counts from the next frame.
    ActualDistance = lerp(ActualDistance, pl.IsArmed ? IsArmedDistance : Distance, dt * 5);

    RaycastHit hit;
    bool blocked;
    if (vehicle) {
        float d = vehicle->TypeOfVehicle == VehicleType::Car ? DistanceCarDriving
                                                             : DistanceMotocycleDriving;
        // Driving overrides the positions chosen above, aiming included, though the aiming field
        // of view stays.
        camPos = pivotPos - forward * d + right * X_adjustDriving + up * Y_adjustDriving;
        blocked = Physics::linecast(pivotPos, camPos, CameraCollisionDrivingLayer.bits, hit);
    } else {
        // The line starts halfway to the shoulder offset: with X_adjust at 0.5 it begins 0.25 m to
        // the right of the pivot.
        Vec3 from = pivotPos + right * (X_adjust * 0.5f) + up * (Y_adjust * 0.5f);
        blocked = Physics::linecast(from, camPos, CameraCollisionLayer.bits, hit);
    }
    // Stops 5 cm off the surface so the camera does not sit in it. ActualDistance is untouched, so
    // on foot the camera returns to its full distance as soon as the line is clear.
    if (blocked) camPos = hit.point + hit.normal * 0.05f;
    camObj.setPosition(camPos);
}

void CamPivotController::onDebugDraw(DebugDraw& draw) {
    if (Camera* cam = mCamera.get()) {
        Vec3 at = cam->object().position();
        draw.line(object().position(), at, Color{1, 0, 0, 1});
        draw.sphere(at, 0.1f, Color{1, 0, 0, 1});
    } else {
        // With no camera held, this call draws nothing and looks one up for the next.
        mCamera = object().getComponentInChildren<Camera>(true);
    }
}

void CamPivotController::reflect(TypeBuilder<CamPivotController>& b) {
    using C = CamPivotController;
    // Each unit or state call applies to the field just before it, so a new field goes after its
    // neighbour's modifiers.
    b.field<&C::PlayerTarget>()
        .field<&C::SpineTarget>()
        .state()
        .field<&C::mCamera>()
        .state()
        .field<&C::StartCameraFOV>()
        .unit("deg")
        .state()
        .field<&C::IsMobile>()
        .state()
        .field<&C::touchfield>()
        .state()
        .field<&C::touch_shootbutton>()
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
    // DoSlowMotion schedules DisableSlowmotion by its name as a string, so a rename has to change
    // both places.
    b.op<&C::Shake>().op<&C::DisableSlowmotion>();
}

} // namespace lh
