/*
 * Checks a collider's fields and turns them into the shape description the physics world takes,
 * with the object's scale already applied. The validator registered in reflect runs problem()
 * first, then a rule that depends on the object's Rigidbody. describe() does not call problem(),
 * so it must cope with unchecked values by itself. Enabling and disabling the component joins it
 * to the physics module and takes it out again.
 */
#include "platform/physics/Collider.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/physics/PhysicsModule.h"
#include "platform/physics/Rigidbody.h"

namespace lh {

namespace {

std::string vec(Vec3 v) {
    return "[" + numberText(v.x) + ", " + numberText(v.y) + ", " + numberText(v.z) + "]";
}

// NaN fails the comparison and infinity fails isfinite, so both are refused along with zero and
// negatives.
bool positive(float v) {
    return v > 0 && std::isfinite(v);
}

float component(Vec3 v, int axis) {
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

} // namespace

std::string Collider::problem() const {
    switch (shape) {
    case Shape::Box:
        if (!positive(size.x) || !positive(size.y) || !positive(size.z))
            return "size: every edge must be > 0, got " + vec(size);
        break;
    case Shape::Sphere:
        if (!positive(radius)) return "radius: must be > 0, got " + numberText(radius);
        break;
    case Shape::Capsule:
        if (!positive(radius)) return "radius: must be > 0, got " + numberText(radius);
        if (!positive(height)) return "height: must be > 0, got " + numberText(height);
        break;
    case Shape::Mesh:
        // A hull is made from the vertices alone, so the triangle list is not checked for a convex
        // mesh.
        if (convex) {
            if (vertices.size() < 4) return "vertices: a convex mesh needs 4 or more";
            break;
        }
        if (triangles.empty() || triangles.size() % 3 != 0)
            return "triangles: needs three vertex indices per triangle";
        for (size_t i = 0; i < triangles.size(); ++i)
            if (triangles[i] < 0 || size_t(triangles[i]) >= vertices.size())
                return "triangles: [" + std::to_string(i) + "] is " + std::to_string(triangles[i]) +
                       ", not one of the " + std::to_string(vertices.size()) + " vertices";
        break;
    }
    // Written as a negated >= so that NaN is reported too; a plain < 0 test would let it through.
    if (!(friction >= 0)) return "friction: must be >= 0, got " + numberText(friction);
    if (!(bounciness >= 0)) return "bounciness: must be >= 0, got " + numberText(bounciness);
    return {};
}

physics::ColliderDesc Collider::describe(Vec3 objectScale) const {
    // A mirrored object has negative scale, which would give negative dimensions. The mesh case
    // uses the signed scale instead, so its points are mirrored with the object.
    Vec3 s{std::fabs(objectScale.x), std::fabs(objectScale.y), std::fabs(objectScale.z)};
    physics::ColliderDesc d;
    switch (shape) {
    case Shape::Box:
        // The box is passed as half extents: size (2, 4, 6) at scale (1, 1, 0.5) gives (1, 2,
        // 1.5).
        d = physics::ColliderDesc::box(scale(size, s) * 0.5f);
        break;
    case Shape::Sphere:
        // A sphere has one radius, so uneven scale takes the largest axis: 0.5 at scale (1, 3, 2)
        // becomes 1.5.
        d = physics::ColliderDesc::sphere(radius * std::max({s.x, s.y, s.z}));
        break;
    case Shape::Capsule: {
        int axis = int(direction);
        // The modulo picks the two axes across the capsule. For direction Y with radius 0.5 and
        // height 2 at scale (2, 3, 1), the radius becomes 0.5 * 2 = 1 and the height 2 * 3 = 6.
        float across = std::max(component(s, (axis + 1) % 3), component(s, (axis + 2) % 3));
        d = physics::ColliderDesc::capsule(radius * across, height * component(s, axis), axis);
        break;
    }
    case Shape::Mesh: {
        std::vector<Vec3> points;
        points.reserve(vertices.size());
        for (Vec3 v : vertices)
            points.push_back(scale(v, objectScale));
        if (convex) {
            d = physics::ColliderDesc::convexMesh(std::move(points));
            break;
        }
        std::vector<uint32_t> indices;
        indices.reserve(triangles.size());
        for (int i : triangles) {
            // The cast below would turn -1 into 4294967295, hiding the cause of the error.
            if (i < 0) throw physics::PhysicsError("triangles", "an index is negative");
            indices.push_back(uint32_t(i));
        }
        d = physics::ColliderDesc::triangleMesh(std::move(points), std::move(indices));
        break;
    }
    }
    d.isTrigger = isTrigger;
    d.layer = object().layer;
    d.friction = friction;
    d.restitution = bounciness;
    return d;
}

void Collider::onEnable() {
    PhysicsModule::current().join(*this);
}

void Collider::onDisable() {
    // Uses find() and tests the result, so disabling a collider when there is no module does
    // nothing.
    if (PhysicsModule* m = PhysicsModule::find()) m->leave(*this);
}

void Collider::reflect(TypeBuilder<Collider>& b) {
    b.field<&Collider::shape>({"Box", "Sphere", "Capsule", "Mesh"})
        .field<&Collider::center>()
        .field<&Collider::size>()
        .field<&Collider::radius>()
        .field<&Collider::height>()
        .field<&Collider::direction>({"X", "Y", "Z"})
        .field<&Collider::vertices>()
        .field<&Collider::triangles>()
        .field<&Collider::convex>()
        .field<&Collider::isTrigger>()
        .field<&Collider::friction>()
        .field<&Collider::bounciness>();
    // An empty string means the values are accepted. The shape's own problems come first, so the
    // mesh rule below sees only valid fields.
    b.validate([](Collider& c) -> std::string {
        if (std::string p = c.problem(); !p.empty()) return p;
        // The world cannot simulate a concave mesh; it may only be static or kinematic.
        if (c.shape == Shape::Mesh && !c.convex && !c.isTrigger) {
            // The body may sit on a parent, so the search goes up the hierarchy. With no body the
            // collider is static and a concave mesh is allowed.
            Rigidbody* rb = c.object().getComponentInParent<Rigidbody>();
            if (rb && !rb->isKinematic)
                return "convex: a mesh on a moving Rigidbody must be convex";
        }
        return {};
    });
}

} // namespace lh
