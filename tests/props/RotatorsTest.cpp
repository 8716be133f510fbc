#include <gtest/gtest.h>

#include "props/ObjectRotation.h"
#include "props/PropsScene.h"
#include "props/TovTPSAutoRotator.h"

namespace lh::test {
namespace {

using RotatorsTest = PropsScene;

bool sameRotation(Quat a, Quat b) {
    return std::abs(std::abs(dot(a, b)) - 1) < 1e-5f;
}

// Both start tilted 90 degrees about x and turn 90 degrees a second (45 times 2) for one second:
// about the world's up, or about their own up (the world's -z after the tilt).
TEST_F(RotatorsTest, TheAutoRotatorTurnsAboutTheAxesOfItsSpace) {
    const Quat tilt = Quat::euler(90, 0, 0), quarter = Quat::euler(0, 90, 0);
    runFor(1);
    EXPECT_TRUE(sameRotation(obj("WorldSpin").rotation(), quarter * tilt));
    EXPECT_TRUE(sameRotation(obj("SelfSpin").rotation(), tilt * quarter));
    EXPECT_FALSE(sameRotation(quarter * tilt, tilt * quarter)) << "the cases differ";
    expectCleanLog();
}

TEST_F(RotatorsTest, ObjectRotationTurnsAboutEachOwnAxisInTurn) {
    struct Case {
        bool x, y, z;
        Vec3 forward; // after one frame of a quarter turn
    };
    // A quarter turn about x tips forward down; about y, forward goes right; x then the new y
    // turns forward right and keeps it level.
    for (Case c : {Case{false, false, false, {0, 0, 1}}, Case{true, false, false, {0, -1, 0}},
                   Case{false, true, false, {1, 0, 0}}, Case{false, false, true, {0, 0, 1}},
                   Case{true, true, false, {1, 0, 0}}, Case{true, false, true, {0, -1, 0}}}) {
        SCOPED_TRACE(testing::Message() << c.x << c.y << c.z);
        loadBoth();
        auto& r = comp<ObjectRotation>("Spin");
        r.speed = 90 * 60;
        r.x = c.x, r.y = c.y, r.z = c.z;
        tick();
        Vec3 f = obj("Spin").forward();
        EXPECT_NEAR(f.x, c.forward.x, 1e-4);
        EXPECT_NEAR(f.y, c.forward.y, 1e-4);
        EXPECT_NEAR(f.z, c.forward.z, 1e-4);
        EXPECT_EQ(ObjectRotation::Instance.get(), &r);
    }
}

} // namespace
} // namespace lh::test
