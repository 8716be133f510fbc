#pragma once

// Reference tuning for the game's six-wheel truck (front steering axle, two driven rear axles),
// built from the physics server's bodies and wheels. The vehicle component can use it as is or
// as a starting point.

#include "platform/physics/PhysicsServer.h"

#include <array>

namespace lh::physics {

struct TruckSettings {
    float mass = 8000;                ///< kg, loaded
    Vec3 centerOfMass{0, 0.9f, 0.3f}; ///< m, body frame (origin at road level under the middle)
    Vec3 chassisHalfExtents{1.25f, 0.55f, 4.2f}; ///< m, cargo bed and frame
    Vec3 chassisCenter{0, 1.35f, -0.6f};         ///< m
    Vec3 cabHalfExtents{1.2f, 0.85f, 0.9f};      ///< m
    Vec3 cabCenter{0, 1.95f, 3.4f};              ///< m
    int layer = 12;                              ///< collision layer of the truck's colliders

    float wheelRadius = 0.5f;          ///< m
    float trackHalfWidth = 1.05f;      ///< m, centre line to wheel
    float frontAxleZ = 3.2f;           ///< m
    float rearAxle1Z = -1.7f;          ///< m
    float rearAxle2Z = -3.1f;          ///< m
    float attachmentHeight = 1.0f;     ///< m, top of the suspension
    float suspensionRestLength = 0.6f; ///< m, attachment to wheel centre fully extended
    float suspensionTravel = 0.3f;     ///< m
    float stiffness = 150000;          ///< N/m per wheel
    float damping = 11000;             ///< N·s/m per wheel
    float forwardFriction = 1.0f;      ///< tyre grip along the tread
    float sidewaysFriction = 1.0f;     ///< tyre grip across the tread
    float rollingResistance = 0.012f;  ///< fraction of the load

    float enginePower = 110000;      ///< W at the wheels
    float maxDriveForce = 16000;     ///< N at the road, all driven wheels together
    float topSpeed = 25;             ///< m/s (90 km/h); drive fades out over the last 2 m/s
    float reverseTopSpeed = 4;       ///< m/s
    float maxBrakeTorque = 3700;     ///< N·m per wheel at full brake
    float parkingBrakeTorque = 6000; ///< N·m per wheel when idle and nearly stopped
    float holdSpeed = 0.5f;          ///< m/s under which an idle truck holds itself
    float maxSteerAngle = 35;        ///< degrees at standstill
    float highSpeedSteerAngle = 12;  ///< degrees at top speed
    float dragArea = 5.6f;           ///< m², drag coefficient times frontal area
    float airDensity = 1.2f;         ///< kg/m³
};

struct TruckInput {
    float throttle = 0; ///< -1 (reverse) .. 1
    float brake = 0;    ///< 0 .. 1
    float steer = 0;    ///< -1 (left) .. 1 (right)
};

struct Truck {
    BodyId body;
    ColliderId chassis, cab;
    /// Front left, front right, middle left, middle right, rear left, rear right.
    std::array<WheelId, 6> wheels;
    TruckSettings settings;
};

// Builds the truck with its origin at `pose` (road level under the middle of the wheelbase).
Truck createTruck(PhysicsServer& server, WorldId world, const Pose& pose,
                  const TruckSettings& settings = {});

// Turns driver input into wheel torques, steering and air drag. Call once before each step.
void driveTruck(PhysicsServer& server, const Truck& truck, const TruckInput& input);

// Signed speed along the truck's heading, m/s.
float truckForwardSpeed(const PhysicsServer& server, const Truck& truck);

} // namespace lh::physics
