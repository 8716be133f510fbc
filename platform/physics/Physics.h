#pragma once

#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/physics/PhysicsTypes.h"

namespace lh {

class Collider;
class Rigidbody;
class SceneObject;

enum class QueryTriggers { Ignore, Collide };

struct RaycastHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0; ///< m from the origin
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr; ///< the collider's body; null when static
    SceneObject* object() const;    ///< the collider's object
};

// Queries of the current engine's physics world, as of its last step (plus colliders that
// joined since). Triggers are ignored unless asked for. Directions need not be unit length; a
// zero direction is refused with physics::PhysicsError.
class Physics {
  public:
    static constexpr uint32_t kAllLayers = physics::kAllLayers;
    static constexpr float kFar = 100000; ///< m, used for an endless distance

    static bool raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                        RaycastHit& hit, QueryTriggers triggers = QueryTriggers::Ignore);
    static bool raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit) {
        return raycast(origin, direction, maxDistance, kAllLayers, hit);
    }
    // Every collider the ray crosses (the nearest hit of each), nearest first, into `out`
    // (cleared; kept by the caller so that a query each step allocates nothing).
    static size_t raycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                             std::vector<RaycastHit>& out,
                             QueryTriggers triggers = QueryTriggers::Ignore);
    // Something between the two points.
    static bool linecast(Vec3 from, Vec3 to, uint32_t layerMask, RaycastHit& hit,
                         QueryTriggers triggers = QueryTriggers::Ignore);
    static bool linecast(Vec3 from, Vec3 to, uint32_t layerMask = kAllLayers);
    // Colliders touching the box (half extents, world rotation), into `out` (cleared).
    static size_t overlapBox(Vec3 center, Vec3 halfExtents, Quat rotation, uint32_t layerMask,
                             std::vector<Collider*>& out,
                             QueryTriggers triggers = QueryTriggers::Ignore);
    // The first collider a sphere moving along the direction touches.
    static bool sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                           uint32_t layerMask, RaycastHit& hit,
                           QueryTriggers triggers = QueryTriggers::Ignore);

    // A mask of the named layers (assets/layers.json); an unknown name throws
    // physics::PhysicsError naming it.
    static uint32_t mask(std::initializer_list<std::string_view> layerNames);
    // -1 for an unknown name.
    static int nameToLayer(std::string_view name);
    // The layers a body on `layer` collides with (assets/layers.json's "ignore" left out).
    static uint32_t collisionMask(int layer);

    static Vec3 gravity();
    static void setGravity(Vec3 g);
};

} // namespace lh
