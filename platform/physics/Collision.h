#pragma once

#include <string>

#include "platform/physics/PhysicsServer.h"

namespace lh {

class Collider;
class Rigidbody;
class SceneObject;

// What a collision hook learns about a contact, seen from the receiving side: the other
// collider, its body, how fast it came in and where the two touch.
struct Collision {
    Collider* collider = nullptr;   ///< the other collider
    Rigidbody* rigidbody = nullptr; ///< its body; null when it is static
    /// m/s, the other side's velocity relative to this one at the first contact, taken at the
    /// start of the step (so an enter carries the impact speed).
    Vec3 relativeVelocity;
    int contactCount = 0;
    /// Points on the other collider's surface; normals point from the other side to this one.
    physics::ContactPoint contacts[4];

    SceneObject& object() const; ///< the other object
    const std::string& tag() const;
};

} // namespace lh
