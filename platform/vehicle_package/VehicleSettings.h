#pragma once

namespace lh {

// Tuning of a wheeled vehicle's drive. The defaults are the loaded six-wheel truck: about
// 8 t, 90 km/h flat out, 0 to 50 km/h in some ten seconds.
struct VehicleSettings {
    float enginePower = 110000;      ///< W at the driven wheels
    float maxDriveForce = 16000;     ///< N at the road, all driven wheels together
    float reverseDriveForce = 9600;  ///< N at the road in reverse
    float topSpeed = 25;             ///< m/s forward (90 km/h)
    float reverseTopSpeed = 4;       ///< m/s backward
    float governorRange = 2;         ///< m/s below top speed over which the drive fades out
    float maxBrakeTorque = 3700;     ///< N·m per wheel at full brake
    float parkingBrakeTorque = 6000; ///< N·m per wheel holding a vehicle at rest
    float holdSpeed = 0.5f;          ///< m/s under which a vehicle without drive is held
    float maxSteerAngle = 35;        ///< degrees at standstill
    float highSpeedSteerAngle = 12;  ///< degrees at top speed
    float steerSpeed = 120;          ///< degrees per second the steering turns
    float dragArea = 5.6f;           ///< m², drag coefficient times frontal area
    float airDensity = 1.2f;         ///< kg/m³
};

} // namespace lh
