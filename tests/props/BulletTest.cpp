#include <cmath>

#include "platform/physics/Rigidbody.h"
#include "props/Bullet.h"
#include "tests/props/PropsYard.h"

namespace lh::test {
namespace {

constexpr float kStep = 0.02f; // one physics step per frame

class BulletShots : public PropsYard {
  protected:
    void step(int n = 1) {
        for (int i = 0; i < n; ++i)
            engine->tick(kStep);
    }
    // Steps until the bullet is gone (at most 2 s).
    void untilGone(Bullet& justFired) { untilGone(Ref<SceneObject>(&justFired.object())); }
    void untilGone(Ref<SceneObject> o) {
        for (int i = 0; i < 100 && o; ++i)
            step();
        ASSERT_FALSE(o) << "the bullet is still flying";
    }
    SceneObject& only(std::string_view name) {
        auto all = named(name);
        if (all.size() != 1)
            throw std::runtime_error(std::string(name) + ": " + std::to_string(all.size()));
        return *all[0];
    }
};

TEST_F(BulletShots, AimedAtAWallLeavesEffectAndHoleTurnedToItsFace) {
    struct Case {
        const char* bullet;
        bool hole;
    };
    for (Case c : {Case{"RifleBullet", true}, Case{"SniperBullet", true}, Case{"Bullet", false}}) {
        SCOPED_TRACE(c.bullet);
        again();
        Bullet& b = fire(c.bullet, {0, 1, 0}, {0, 0, 1});
        ASSERT_EQ(b.FinalPoint, (Vec3{0, 1, 9.5f}));
        untilGone(b);
        SceneObject& effect = only("ImpactEffect");
        EXPECT_LT(distance(effect.position(), {0, 1, 9.5f}), 1e-3f);
        EXPECT_LT(distance(effect.forward(), {0, 0, -1}), 1e-4f);
        ASSERT_EQ(count("BulletHole"), c.hole ? 1 : 0);
        if (c.hole) {
            SceneObject& hole = only("BulletHole");
            EXPECT_EQ(hole.parent(), &obj("Wall"));
            EXPECT_NEAR(hole.position().z, 9.5f - 0.001f, 1e-5f);
            EXPECT_NEAR(hole.position().y, 1, 1e-4f);
            EXPECT_LT(distance(hole.up(), {0, 0, -1}), 1e-4f);
            // The wall's scale does not stretch it.
            EXPECT_LT(distance(hole.lossyScale(), {0.05f, 0.002f, 0.05f}), 1e-5f);
        }
        // Effects last 2 s, holes 10 s.
        runFor(2.1);
        EXPECT_EQ(count("ImpactEffect"), 0);
        EXPECT_EQ(count("BulletHole"), c.hole ? 1 : 0);
        runFor(8);
        EXPECT_EQ(count("BulletHole"), 0);
    }
}

TEST_F(BulletShots, CalculatedBulletArrivesGetsItsVelocityAndGoesAfterAFifthOfASecond) {
    // A point in the air, 12 m off (one and a half steps' reach), nothing within 20 m beyond.
    Bullet& b = fire("RifleBullet", {0, 1, -30}, {0, 0, 1}, false);
    b.FinalPoint = {0, 1, -18};
    Ref<SceneObject> o = &b.object();
    step();
    EXPECT_FALSE(b.rb->useGravity);
    EXPECT_NEAR(o->position().z, -30 + 400 * kStep, 1e-3f) << "one step's reach, no more";
    // Arrived in the next step's own move, then flew on by its new velocity in that step.
    step();
    ASSERT_TRUE(o);
    EXPECT_LT(distance(o->position(), b.FinalPoint + Vec3{0, 0, 400 * kStep}), 1e-3f);
    double arrived = engine->time.time;
    EXPECT_LT(distance(b.rb->velocity, {0, 0, 400}), 1e-2f);
    while (o && engine->time.time < arrived + 1)
        step();
    EXPECT_NEAR(engine->time.time - arrived, 0.2, kStep + 1e-6);
    EXPECT_EQ(count("ImpactEffect"), 0);
}

// The panel at x = -10 stands between the muzzle and the wall point the bullet was aimed at
// (as if it came there after the aim).
TEST_F(BulletShots, TeleportSkipsWhatIsBetweenAndCalculatedStrikesIt) {
    struct Case {
        const char* bullet;
        float effectZ;
        const char* holeOn;
    };
    for (Case c : {Case{"SniperBullet", 9.5f, "Wall"}, Case{"RifleBullet", 4.975f, "Panel"}}) {
        SCOPED_TRACE(c.bullet);
        again();
        Bullet& b = fire(c.bullet, {-10, 1, 0}, {0, 0, 1}, false);
        b.FinalPoint = {-10, 1, 9.5f};
        b.DestroyBulletRotation = {0, 0, -1};
        Ref<SceneObject> o = &b.object();
        step();
        if (c.effectZ == 9.5f) {
            EXPECT_FALSE(o && o->position() != b.FinalPoint) << "placed there on its first frame";
        }
        untilGone(o);
        EXPECT_NEAR(only("ImpactEffect").position().z, c.effectZ, 2e-3f);
        EXPECT_EQ(only("BulletHole").parent(), &obj(c.holeOn));
    }
}

TEST_F(BulletShots, UnaimedShotFliesStraightAndStrikesWhereItIs) {
    // Into the sky (up and back, nothing there): a computed bullet moves its own reach per step
    // along its forward; a physics one adds its body's flight.
    struct Case {
        const char* bullet;
        float stepsOfReach;
    };
    const Vec3 dir = Vec3{0, 1, -1}.normalized();
    for (Case c : {Case{"RifleBullet", 1}, Case{"SniperBullet", 1}, Case{"Bullet", 2}}) {
        SCOPED_TRACE(c.bullet);
        again();
        Bullet& b = fire(c.bullet, {0, 1, 0}, dir, false);
        ASSERT_TRUE(isUnset(b.FinalPoint));
        Ref<SceneObject> o = &b.object();
        const float reach = b.BulletVelocity * kStep;
        step(3);
        ASSERT_TRUE(o);
        const Vec3 moved = o->position() - Vec3{0, 1, 0};
        EXPECT_NEAR(moved.magnitude(), 3 * c.stepsOfReach * reach, 0.05f);
        EXPECT_LT(angleBetween(moved, dir), 0.1f);
    }
    // Along the ground into the wall: the effect is where the bullet met it.
    for (const char* bullet : {"RifleBullet", "Bullet"}) {
        SCOPED_TRACE(bullet);
        again();
        Bullet& b = fire(bullet, {3, 1, 0}, {0, 0, 1}, false);
        untilGone(b);
        const Vec3 at = only("ImpactEffect").position();
        EXPECT_NEAR(at.x, 3, 0.01f);
        EXPECT_NEAR(at.z, 9.5f, 0.02f);
    }
}

TEST_F(BulletShots, PassesThroughThePlayerAndOtherBullets) {
    for (const char* bullet : {"RifleBullet", "SniperBullet"}) {
        SCOPED_TRACE(bullet);
        again();
        // Unaimed, so the teleporting one flies too.
        Bullet& b = fire(bullet, {10, 1, 0}, {0, 0, 1}, false);
        untilGone(b);
        EXPECT_NEAR(only("ImpactEffect").position().z, 9.5f, 0.02f);
        EXPECT_EQ(only("BulletHole").parent(), &obj("Wall"));
    }
}

TEST_F(BulletShots, HoleMovesWithTheObjectItIsIn) {
    Bullet& b = fire("RifleBullet", {-25, 1, 0}, {0, 0, 1});
    untilGone(b);
    SceneObject& hole = only("BulletHole");
    const Vec3 before = hole.position();
    for (int i = 1; i <= 30; ++i) {
        obj("Mover").setPosition({-25 + 0.1f * float(i), 2, 20});
        step();
    }
    EXPECT_LT(distance(hole.position(), before + Vec3{3, 0, 0}), 1e-4f);
}

// 400 m/s is 8 m per physics step; the 0.1 m wall is met at every phase of the step.
TEST_F(BulletShots, FastBulletNeverPassesAThinWall) {
    struct Case {
        const char* bullet;
        bool aimed;
    };
    for (Case c : {Case{"RifleBullet", true}, Case{"RifleBullet", false}, Case{"Bullet", true},
                   Case{"Bullet", false}, Case{"SniperBullet", false}}) {
        again();
        for (int phase = 0; phase < 16; ++phase) {
            SCOPED_TRACE(std::string(c.bullet) + (c.aimed ? " aimed" : " unaimed") + " phase " +
                         std::to_string(phase));
            Bullet& b = fire(c.bullet, {20, 1, 0.5f * float(phase)}, {0, 0, 1}, c.aimed);
            b.BulletVelocity = 400;
            Ref<SceneObject> o = &b.object();
            for (int i = 0; i < 30 && o; ++i) {
                step();
                ASSERT_FALSE(o && o->position().z > 40.06f) << "through at " << o->position().z;
            }
            ASSERT_FALSE(o);
            auto effects = named("ImpactEffect");
            ASSERT_FALSE(effects.empty());
            EXPECT_NEAR(effects.back()->position().z, 39.95f, 0.02f);
            for (SceneObject* e : effects)
                engine->destroyImmediate(*e);
        }
    }
}

} // namespace
} // namespace lh::test
