#pragma once

#include <string>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsServer.h"

namespace lh {

class Rigidbody;

// A collision shape on its object, on the object's layer. With a Rigidbody on the object or a
// parent it is a part of that body; without one it is static (and follows its object if moved).
// Sizes are in the object's space: its scale applies. Trigger and collision hooks receive the
// other object's Collider.
class Collider : public Component {
  public:
    enum class Shape { Box, Sphere, Capsule, Mesh };
    enum class Axis { X, Y, Z };

    Shape shape = Shape::Box;
    Vec3 center;                ///< m, object space
    Vec3 size = Vec3::one();    ///< m, box edge lengths
    float radius = 0.5f;        ///< m, sphere and capsule
    float height = 2;           ///< m, capsule end to end, caps included
    Axis direction = Axis::Y;   ///< capsule axis
    std::vector<Vec3> vertices; ///< m, mesh, object space
    std::vector<int> triangles; ///< mesh: three vertex indices per triangle
    bool convex = false;        ///< mesh: the vertices' hull (a moving body needs it)
    bool isTrigger = false;     ///< reports overlaps instead of colliding
    float friction = 0.6f;
    float bounciness = 0;

    const std::string& tag() const { return object().tag; }
    // The body this collider is a part of; null when static.
    Rigidbody* attachedRigidbody() const { return link.body; }
    physics::ColliderId id() const { return link.id; }

    // The first problem with the shape's values as "<field>: <problem>", or empty.
    std::string problem() const;
    // The shape for the world at the object's scale (sign ignored), without its pose. Throws
    // physics::PhysicsError for values the world refuses.
    physics::ColliderDesc describe(Vec3 scale) const;

    void onEnable() override;
    void onDisable() override;

    static void reflect(TypeBuilder<Collider>& b);

    // The physics module's bookkeeping: the handle and what the world was given, so a change of
    // pose, scale, layer or shape is noticed and applied before the next step.
    struct Link {
        physics::ColliderId id;
        Rigidbody* body = nullptr;
        physics::BodyId ownBody; // a static collider that moved gets a kinematic body of its own
        bool joined = false;
        bool failed = false;       // refused by the world; logged once, retried when changed
        uint32_t chainVersion = 0; // of the objects up to the body (or the root)
        uint32_t worldVersion = 0; // of the objects up to the root
        physics::Pose pose;        // world pose (static) or pose in the body's frame
        Vec3 scale;
        int layer = 0;
        bool isTrigger = false;
        Shape shape = Shape::Box;
        Vec3 center, size;
        float radius = 0, height = 0;
        Axis direction = Axis::Y;
        bool convex = false;
        float friction = 0, bounciness = 0;
    };

  private:
    friend class PhysicsModule;
    Link link;
};

} // namespace lh
