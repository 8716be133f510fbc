/*
 * Checks a target that paces sideways and turns back when a wall comes within half a metre. The
 * tests move the two walls of its range to set the room it has, then follow its position and its
 * direction flag frame by frame. The last one fires a bullet at its board and follows the hole,
 * which has to be the board's child to travel with it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/physics/Physics.h"
#include "props/Bullet.h"
#include "props/PropsScene.h"
#include "props/ShootTargetMovement.h"

namespace lh::test {
namespace {

class ShootTargetMovementTest : public PropsScene {
  protected:
    SceneObject& pacer() { return obj("Range/Pacer"); }
    ShootTargetMovement& mover() { return comp<ShootTargetMovement>("Range/Pacer"); }
    // Walls' inner faces at these offsets from the pacer along x (walls are 0.2 thick).
    void walls(float left, float right) {
        // A wall's position is its middle, so half its thickness is added outwards: walls(-2, 2)
        // puts the middles at 97.9 and 102.1 and the faces at 98 and 102.
        obj("Range/WallLeft").setPosition({100 + left - 0.1f, 1, 0});
        obj("Range/WallRight").setPosition({100 + right + 0.1f, 1, 0});
    }
};

TEST_F(ShootTargetMovementTest, WithNothingNearItGoesLeftAtItsSpeed) {
    runFor(1);
    EXPECT_NEAR(pacer().position().x, 100 - 3, 1e-3);
    EXPECT_FALSE(mover().rightmovement);
}

TEST_F(ShootTargetMovementTest, PacesBetweenTwoWallsTurningHalfAMetreShortOfEach) {
    walls(-2, 2);
    float lo = 1e9, hi = -1e9;
    int turns = 0;
    bool last = mover().rightmovement;
    // 240 frames are 4 s. From the middle the first leg takes half a second and the others one
    // each, so the turns fall near 0.5, 1.5, 2.5 and 3.5 s: four.
    for (int i = 0; i < 240; ++i) {
        tick();
        lo = std::min(lo, pacer().position().x - 100);
        hi = std::max(hi, pacer().position().x - 100);
        turns += mover().rightmovement != last;
        last = mover().rightmovement;
    }
    EXPECT_GE(turns, 4) << "3 m a second across 3 m of room: back and forth every second";
    // The target moves 0.05 m a frame and can only turn on a frame, so the margin is a little more
    // than one step.
    EXPECT_GT(lo, -1.5f - 0.06f);
    EXPECT_LT(lo, -1.5f + 0.06f);
    EXPECT_GT(hi, 1.5f - 0.06f);
    EXPECT_LT(hi, 1.5f + 0.06f);
    expectCleanLog();
}

TEST_F(ShootTargetMovementTest, WithWallsNearBothSidesItEndsTheFrameGoingRight) {
    // Both faces are within half a metre until it has gone 0.2 m right (four frames).
    walls(-0.3f, 0.3f);
    for (int i = 0; i < 4; ++i) {
        float x = pacer().position().x;
        tick();
        EXPECT_TRUE(mover().rightmovement);
        EXPECT_NEAR(pacer().position().x - x, 3.0 / 60, 1e-4);
    }
    // After 0.2 m the left face is 0.5 m away and the right one 0.1 m, so only the right wall
    // still turns it.
    tick();
    EXPECT_FALSE(mover().rightmovement) << "the left wall is out of reach";
}

TEST_F(ShootTargetMovementTest, MovesAlongItsOwnSideways) {
    pacer().setEulerAngles({0, 90, 0}); // its right is the world's -z, its left +z
    // The wall is turned with the target, so its thickness lies along z: the middle at 0.5 puts
    // the face at 0.4, within reach.
    obj("Range/WallLeft").setPosition({100, 1, 0.4f + 0.1f});
    obj("Range/WallLeft").setEulerAngles({0, 90, 0});
    runFor(0.5);
    EXPECT_NEAR(pacer().position().x, 100, 1e-3);
    EXPECT_LT(pacer().position().z, 0) << "turned away from the wall on its left, to its right";
}

// A bullet aimed at the board strikes it, and its hole paces with the target.
TEST_F(ShootTargetMovementTest, TakesHitsThatMoveWithIt) {
    tick();
    // The frame just run took the target 3 / 60 m to the left, so the shot starts level with its
    // middle.
    const Vec3 from{100 - 3.0f / 60, 1.4f, -5}, along{0, 0, 1};
    SceneObject* shot =
        engine->instantiate(TemplateRef{"RifleBullet"}, from, Quat::lookRotation(along));
    ASSERT_NE(shot, nullptr);
    Bullet& b = shot->require<Bullet>();
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(from, along, 50, hit));
    ASSERT_EQ(hit.object(), &obj("Range/Pacer/Board"));
    // No weapon made this bullet, so the test gives it the point and the normal that the ray
    // found.
    b.FinalPoint = hit.point;
    b.DestroyBulletRotation = hit.normal;
    runFor(0.2);
    std::vector<SceneObject*> holes;
    for (SceneObject* c : obj("Range/Pacer/Board").children())
        if (c->name == "BulletHole") holes.push_back(c);
    ASSERT_EQ(holes.size(), 1u);
    // The target moves on while the bullet flies, so the hole may sit off centre; what counts is
    // that this offset stays the same.
    const float x = pacer().position().x, offset = holes[0]->position().x - x;
    EXPECT_LT(std::abs(offset), 0.4f) << "on the board";
    runFor(0.5);
    EXPECT_LT(pacer().position().x, x - 1) << "still pacing";
    EXPECT_NEAR(holes[0]->position().x - pacer().position().x, offset, 1e-3) << "carried along";
}

} // namespace
} // namespace lh::test
