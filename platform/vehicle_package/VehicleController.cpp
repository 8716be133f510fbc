/*
 * Turns player input into wheel torques, steering angles and air drag, once per physics step. The
 * start method finds the body and wheels that the later methods work on; StartEngine and
 * StopEngine only flip a flag that fixedUpdate reads. Each step measures the speed first, because
 * braking, drive, holding and steering lock all depend on it. The read-outs it leaves, such as
 * speed, are what EngineSound uses.
 */
#include "platform/vehicle_package/VehicleController.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/vehicle_package/DrivingControls.h"
#include "platform/vehicle_package/PackageCalls.h"

namespace lh {

namespace {
// The stronger of two inputs, so neither source masks the other.
float stronger(float a, float b) {
    // The sign is kept: 0.3 against -1 gives -1. On equal strength the first input wins.
    return std::fabs(b) > std::fabs(a) ? b : a;
}
} // namespace

void VehicleController::StartEngine() {
    engineRunning = true;
    recordPackageCall("StartEngine", object().path());
}

void VehicleController::StopEngine() {
    engineRunning = false;
    recordPackageCall("StopEngine", object().path());
}

void VehicleController::start() {
    body_ = getComponent<Rigidbody>();
    // A missing body is only logged here; fixedUpdate then returns at once in every step.
    if (!body_) Log::error("VehicleController on \"" + object().path() + "\": no Rigidbody");
    wheels_.clear();
    for (WheelCollider* w : object().getComponentsInChildren<WheelCollider>(true))
        wheels_.push_back(w);
    // An empty list means all wheels are driven.
    if (drivenWheels.empty()) drivenWheels = wheels_;
    if (!controls) controls = engine().findObjectOfType<DrivingControls>(true);
}

void VehicleController::readInputs(float& throttleIn, float& brakeIn, float& steerIn) const {
    throttleIn = Input::getAxis("Vertical");
    steerIn = Input::getAxis("Horizontal");
    brakeIn = Input::getButton("Brake") ? 1.0f : 0.0f;
    // Hidden or disabled controls add nothing, which leaves the named inputs alone in charge.
    if (DrivingControls* dc = controls.get(); dc && dc->isActiveAndEnabled()) {
        throttleIn = stronger(throttleIn, dc->throttleInput());
        steerIn = stronger(steerIn, dc->steerInput());
        brakeIn = std::max(brakeIn, dc->brakeInput());
    }
    throttleIn = clamp(throttleIn, -1.0f, 1.0f);
    steerIn = clamp(steerIn, -1.0f, 1.0f);
    brakeIn = clamp01(brakeIn);
}

// Also zeroes the motor torque, so drive has to be written after this call, not before it.
void VehicleController::hold(float brakeTorque) {
    for (auto& w : wheels_)
        if (WheelCollider* wc = w.get()) {
            wc->motorTorque = 0;
            wc->brakeTorque = brakeTorque;
        }
}

void VehicleController::fixedUpdate() {
    Rigidbody* rb = body_.get();
    if (!rb) return;
    const VehicleSettings& s = settings;
    speed = dot(rb->velocity, object().forward());
    if (rb->isKinematic) { // held in place by whoever made it kinematic
        throttle = brake = 0;
        hold(s.parkingBrakeTorque);
        return;
    }
    float throttleIn, brakeIn, steerIn;
    readInputs(throttleIn, brakeIn, steerIn);
    steer = steerIn;
    // With the engine off the throttle is dropped before the test below, so pushing against the
    // motion no longer brakes; the brake input still does.
    float t = engineRunning ? throttleIn : 0.0f;
    float b = brakeIn;
    // Pushing against the motion brakes first; the drive takes over once nearly stopped.
    if (t > 0 && speed < -s.holdSpeed) {
        // At 10 m/s forward, a throttle of -0.6 becomes a brake of 0.6 and no drive.
        b = std::max(b, t);
        t = 0;
    } else if (t < 0 && speed > s.holdSpeed) {
        b = std::max(b, -t);
        t = 0;
    }
    float drive = 0; // N at the road
    if (b == 0 && t > 0) {
        // Force is power divided by speed: 110000 W gives 22000 N at 5 m/s, capped to 16000, but
        // 5500 N at 20 m/s. The floor of 0.1 keeps the division valid at rest and while rolling
        // slightly backward.
        float powerLimited = s.enginePower / std::max(speed, 0.1f);
        drive = t * std::min(s.maxDriveForce, powerLimited) *
                clamp01((s.topSpeed - speed) / s.governorRange);
    } else if (b == 0 && t < 0) {
        // Speed is negative in reverse, hence the sum: at -3 m/s the factor is (4 - 3) / 2 = 0.5,
        // so full throttle gives 4800 N.
        drive = t * s.reverseDriveForce * clamp01((s.reverseTopSpeed + speed) / s.governorRange);
    }
    throttle = t;
    brake = b;

    float brakeTorque = b * s.maxBrakeTorque;
    // Nothing pressed and (nearly) at rest: hold, so it neither creeps nor rolls off a slope.
    if (t == 0 && b == 0 && std::fabs(speed) < s.holdSpeed) brakeTorque = s.parkingBrakeTorque;
    hold(brakeTorque);
    // Counts only wheels that still exist, so the rest share the whole force. With 16000 N, a
    // radius of 0.5 m and four wheels, each gets 2000 N·m. At a count of zero, no wheel is left to
    // use the quotient.
    int driven = 0;
    for (auto& w : drivenWheels)
        driven += w ? 1 : 0;
    for (auto& w : drivenWheels)
        if (WheelCollider* wc = w.get()) wc->motorTorque = drive * wc->radius / float(driven);

    float dt = engine().time.fixedDeltaTime;
    // The lock narrows with speed: at 12.5 of 25 m/s it is halfway between 35 and 12 degrees,
    // 23.5.
    float lock = lerp(s.maxSteerAngle, s.highSpeedSteerAngle, std::fabs(speed) / s.topSpeed);
    steerAngle_ = moveTowards(steerAngle_, steerIn * lock, s.steerSpeed * steeringSensitivity * dt);
    for (auto& w : steeringWheels)
        if (WheelCollider* wc = w.get()) wc->steerAngle = steerAngle_;

    Vec3 v = rb->velocity;
    float m = v.magnitude();
    // Drag grows with the square of the speed and points against it: 0.5 * 1.2 * 5.6 * 25 * 25 =
    // 2100 N at 25 m/s.
    if (m > 0.1f) rb->addForce(v * (-0.5f * s.airDensity * s.dragArea * m));
}

// Replaces the torques of the last step, which would otherwise stay set on the wheels.
void VehicleController::onDisable() {
    throttle = brake = 0;
    hold(settings.parkingBrakeTorque);
}

void VehicleController::reflect(TypeBuilder<VehicleController>& b) {
    using S = VehicleSettings;
    using V = VehicleController;
    b.field<&V::settings, &S::enginePower>()
        .field<&V::settings, &S::maxDriveForce>()
        .field<&V::settings, &S::reverseDriveForce>()
        .field<&V::settings, &S::topSpeed>()
        .unit("km/h")
        .field<&V::settings, &S::reverseTopSpeed>()
        .field<&V::settings, &S::governorRange>()
        .field<&V::settings, &S::maxBrakeTorque>()
        .field<&V::settings, &S::parkingBrakeTorque>()
        .field<&V::settings, &S::holdSpeed>()
        .field<&V::settings, &S::maxSteerAngle>()
        .field<&V::settings, &S::highSpeedSteerAngle>()
        .field<&V::settings, &S::steerSpeed>()
        .field<&V::settings, &S::dragArea>()
        .field<&V::settings, &S::airDensity>()
        .field<&V::steeringWheels>()
        .field<&V::drivenWheels>()
        .field<&V::controls>()
        .field<&V::engineRunning>()
        .field<&V::speed>()
        .unit("m/s")
        .state()
        .field<&V::throttle>()
        .field<&V::brake>()
        .field<&V::steer>();
    b.op<&V::StartEngine>().op<&V::StopEngine>();
    b.validate([](V& v) -> std::string {
        if (!v.getComponent<Rigidbody>()) return ": needs a Rigidbody on its object";
        const S& s = v.settings;
        for (auto [name, value] : {std::pair{"topSpeed", s.topSpeed},
                                   {"governorRange", s.governorRange},
                                   {"reverseTopSpeed", s.reverseTopSpeed}})
            if (!(value > 0)) return std::string(name) + ": must be > 0";
        return {};
    });
}

} // namespace lh
