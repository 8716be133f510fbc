/*
 * Builds a six-wheel truck from one body, two boxes and six wheels, and turns driver input into
 * commands for each wheel. createTruck returns the handles with a copy of the settings, and
 * driveTruck works from that copy, so nothing is remembered here between calls. Both rely on the
 * wheel order: 0 and 1 steer, 2 to 5 are driven, and all six brake. The signed forward speed sets
 * the power limit, the governors, the holding brake and the steering range.
 */
#include "platform/physics/Truck.h"

#include <algorithm>
#include <cmath>

namespace lh::physics {

Truck createTruck(PhysicsServer& server, WorldId world, const Pose& pose, const TruckSettings& s) {
    Truck t;
    t.settings = s;
    BodyDesc bd;
    bd.pose = pose;
    bd.mass = s.mass;
    bd.centerOfMass = s.centerOfMass;
    bd.angularDrag = 0.05f;
    t.body = server.createBody(world, bd);
    t.chassis = server.createCollider(
        world, ColliderDesc::box(s.chassisHalfExtents).at(s.chassisCenter).onLayer(s.layer),
        t.body);
    t.cab = server.createCollider(
        world, ColliderDesc::box(s.cabHalfExtents).at(s.cabCenter).onLayer(s.layer), t.body);

    const float axles[3] = {s.frontAxleZ, s.rearAxle1Z, s.rearAxle2Z};
    for (int i = 0; i < 6; ++i) {
        WheelDesc w;
        float side = (i % 2 == 0) ? -1.0f : 1.0f;
        // Even wheels sit on the left and i / 2 picks the axle: wheel 3 lands at x = 1.05, z =
        // -1.7 with the default settings.
        w.attachment = {side * s.trackHalfWidth, s.attachmentHeight, axles[i / 2]};
        w.radius = s.wheelRadius;
        w.suspensionRestLength = s.suspensionRestLength;
        w.suspensionTravel = s.suspensionTravel;
        w.stiffness = s.stiffness;
        w.damping = s.damping;
        w.forwardFriction = s.forwardFriction;
        w.sidewaysFriction = s.sidewaysFriction;
        w.rollingResistance = s.rollingResistance;
        t.wheels[i] = server.addWheel(t.body, w);
    }
    return t;
}

float truckForwardSpeed(const PhysicsServer& server, const Truck& t) {
    return dot(server.linearVelocity(t.body), server.pose(t.body).rotation.forward());
}

void driveTruck(PhysicsServer& server, const Truck& t, const TruckInput& in) {
    const TruckSettings& s = t.settings;
    float throttle = clamp(in.throttle, -1.0f, 1.0f);
    float brake = clamp(in.brake, 0.0f, 1.0f);
    float steer = clamp(in.steer, -1.0f, 1.0f);
    float v = truckForwardSpeed(server, t);

    float drive = 0; // N at the road
    if (throttle > 0) {
        // Force is power over speed: 110000 W at 10 m/s gives 11000 N, under the 16000 N cap. The
        // floor of 0.1 prevents a division by zero and covers a truck rolling backwards.
        float powerLimited = s.enginePower / std::max(v, 0.1f);
        float governor = clamp((s.topSpeed - v) / 2.0f, 0.0f, 1.0f);
        drive = throttle * std::min(s.maxDriveForce, powerLimited) * governor;
    } else if (throttle < 0) {
        // v is negative in reverse, so with a limit of 4 m/s the drive is full down to -3 and gone
        // at -4.
        float governor = clamp(s.reverseTopSpeed + v, 0.0f, 1.0f);
        drive = throttle * s.maxDriveForce * 0.6f * governor;
    }
    float wheelTorque = drive * s.wheelRadius / 4; // four driven rear wheels

    float brakeTorque = brake * s.maxBrakeTorque;
    bool idle = std::fabs(throttle) < 0.01f && brake < 0.01f;
    // Replaces the brake torque only when the pedals are released and the truck is almost still; a
    // coasting truck keeps rolling.
    if (idle && std::fabs(v) < s.holdSpeed) brakeTorque = s.parkingBrakeTorque;

    float speedRatio = clamp01(std::fabs(v) / s.topSpeed);
    // At 12.5 of 25 m/s the ratio is 0.5, so full steer gives 23.5 degrees.
    float steerAngle = steer * lerp(s.maxSteerAngle, s.highSpeedSteerAngle, speedRatio);

    for (int i = 0; i < 6; ++i) {
        server.setSteerAngle(t.wheels[i], i < 2 ? steerAngle : 0.0f);
        server.setMotorTorque(t.wheels[i], i < 2 ? 0.0f : wheelTorque);
        server.setBrakeTorque(t.wheels[i], brakeTorque);
    }

    Vec3 vel = server.linearVelocity(t.body);
    float speed = vel.magnitude();
    // Multiplying the velocity by its own length makes drag grow with the square of speed, against
    // the motion: 1344 N at 20 m/s.
    if (speed > 0.1f) server.addForce(t.body, vel * (-0.5f * s.airDensity * s.dragArea * speed));
}

} // namespace lh::physics
