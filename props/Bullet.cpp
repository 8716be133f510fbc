#include "props/Bullet.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace lh {

namespace {

constexpr float kDestroyAfterArrival = 0.2f; // s
constexpr float kEffectLife = 2;             // s
constexpr float kHoleLife = 10;              // s
constexpr float kHoleLift = 0.001f;          // m, off the surface

bool passesThrough(const SceneObject& o) {
    return o.compareTag("Bullet") || o.compareTag("Player");
}

// The turn of `axis` onto the aimed surface's normal; none when the normal is unset.
Quat turnOnto(Vec3 axis, Vec3 normal) {
    return isUnset(normal) ? Quat::identity() : Quat::fromToRotation(axis, normal);
}

// Parents `o` keeping its world size as well as its pose (world scale is the parents' scales
// times the own, axis by axis): a hole on a wall scaled 30 by 4 by 1 stays a hole.
void parentKeepingSize(SceneObject& o, SceneObject& parent) {
    const Vec3 size = o.lossyScale();
    o.setParent(&parent);
    const Vec3 s = parent.lossyScale();
    auto div = [](float a, float b) { return std::fabs(b) > 1e-6f ? a / b : a; };
    o.setLocalScale({div(size.x, s.x), div(size.y, s.y), div(size.z, s.z)});
}

// One scratch list for every bullet: a sweep each step allocates nothing.
std::vector<RaycastHit>& sweepHits() {
    static std::vector<RaycastHit> hits;
    return hits;
}

} // namespace

void Bullet::reflect(TypeBuilder<Bullet>& b) {
    b.field<&Bullet::rb>()
        .state()
        .field<&Bullet::BulletVelocity>()
        .unit("m/s")
        .field<&Bullet::DestroyBulletParticle>()
        .field<&Bullet::BulletHole>()
        .field<&Bullet::DestroyBulletRotation>()
        .field<&Bullet::MovementType>({"Physics", "Calculated", "Teleport"})
        .field<&Bullet::FinalPoint>()
        .unit("m");
    b.op<&Bullet::DestroyBullet>();
    b.needs<Rigidbody>();
}

void Bullet::start() {
    // A pooled bullet comes back through its first frame.
    spent_ = false;
    struck_ = nullptr;
    rb = getComponent<Rigidbody>();
    Rigidbody& body = *rb;
    body.continuousCollision = true;
    if (MovementType == BulletMovementType::Physics) {
        body.setVelocity(object().forward() * BulletVelocity);
    } else {
        body.useGravity = false;
        body.setVelocity({});
    }
    if (MovementType == BulletMovementType::Teleport && !isUnset(FinalPoint))
        object().setPosition(FinalPoint);
}

void Bullet::fixedUpdate() {
    if (spent_) return;
    // Stopped on something last step that gave no contact (a collider the physics does not
    // pair with it): strike it now.
    if (Collider* c = struck_.get()) {
        impact(*c);
        return;
    }
    struck_ = nullptr;
    SceneObject& o = object();
    const float reach = BulletVelocity * engine().time.fixedDeltaTime;
    if (MovementType == BulletMovementType::Calculated && !isUnset(FinalPoint) &&
        sweepTo(moveTowards(o.position(), FinalPoint, reach)))
        return;
    if (isUnset(FinalPoint) && sweepTo(o.position() + o.forward() * reach)) return;
    if (o.position() == FinalPoint && !isInvoking("DestroyBullet")) {
        invoke("DestroyBullet", kDestroyAfterArrival);
        rb->setVelocity(o.forward() * BulletVelocity);
    }
}

bool Bullet::sweepTo(Vec3 to) {
    SceneObject& o = object();
    const Vec3 from = o.position();
    const Vec3 path = to - from;
    const float length = path.magnitude();
    if (length > 1e-6f) {
        std::vector<RaycastHit>& hits = sweepHits();
        Physics::raycastAll(from, path, length, Physics::collisionMask(o.layer), hits);
        for (const RaycastHit& h : hits) {
            SceneObject& hit = h.collider->object();
            if (&hit == &o || hit.isChildOf(&o) || passesThrough(hit)) continue;
            // Stops on its surface, so the step's contact strikes both sides. What it met is
            // its aim now: the effect and the hole go where it struck, flat on it.
            o.setPosition(h.point);
            FinalPoint = h.point;
            DestroyBulletRotation = h.normal;
            rb->setVelocity({});
            struck_ = h.collider;
            return true;
        }
    }
    o.setPosition(to);
    return false;
}

void Bullet::onCollisionEnter(const Collision& c) {
    impact(*c.collider);
}

void Bullet::impact(Collider& other) {
    if (spent_ || passesThrough(other.object())) return;
    Engine& e = engine();
    SceneObject& o = object();
    if (isUnset(FinalPoint)) FinalPoint = o.position();
    if (SceneObject* effect = e.instantiate(
            DestroyBulletParticle, FinalPoint,
            (turnOnto(o.forward(), DestroyBulletRotation) * o.rotation()).normalized()))
        e.destroy(*effect, kEffectLife);
    if (MovementType != BulletMovementType::Physics) {
        if (SceneObject* hole = e.instantiate(
                BulletHole, FinalPoint,
                (turnOnto(o.up(), DestroyBulletRotation) * o.rotation()).normalized())) {
            hole->setPosition(hole->position() + hole->up() * kHoleLift);
            parentKeepingSize(*hole, other.object());
            e.destroy(*hole, kHoleLife);
        }
    }
    DestroyBullet();
}

void Bullet::DestroyBullet() {
    spent_ = true;
    engine().destroy(object());
}

} // namespace lh
