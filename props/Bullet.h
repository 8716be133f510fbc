#pragma once

#include "platform/core/Binding.h"
#include "platform/core/Component.h"
#include "platform/math/Quat.h"

namespace lh {

class Collider;
class Rigidbody;

enum class BulletMovementType { Physics = 0, Calculated = 1, Teleport = 2 };

// The projectile a weapon makes for every shot. It flies by its body's velocity, by a computed
// straight flight to the aimed point, or jumps there; on impact it leaves an effect and, unless
// it flies by physics, a hole stuck to what it hit.
//
// What the bullet itself moves in a physics step is swept first and stops at the first thing in
// the way, so no step jumps a thin wall; its body's own flight is continuous-collision.
class Bullet : public Component {
  public:
    Ref<Rigidbody> rb;
    float BulletVelocity = 0; ///< m/s
    TemplateRef DestroyBulletParticle;
    TemplateRef BulletHole;
    Vec3 DestroyBulletRotation; ///< normal of the aimed surface; unset: no turn
    BulletMovementType MovementType = BulletMovementType::Physics;
    Vec3 FinalPoint; ///< the aimed point; unset: none

    void start() override;
    void fixedUpdate() override;
    void onCollisionEnter(const Collision& c) override;

    void DestroyBullet();

    static void reflect(TypeBuilder<Bullet>& b);

  private:
    // Moves the object to `to`, or stops it on the first thing in the way (true).
    bool sweepTo(Vec3 to);
    void impact(Collider& other);
    bool spent_ = false;   // hit once: a second contact in the same step leaves nothing more
    Ref<Collider> struck_; // what the last sweep stopped it on
};

} // namespace lh
