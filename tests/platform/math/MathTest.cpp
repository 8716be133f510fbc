/*
 * Pins down the rotation conventions and the small math helpers by comparing results with
 * hand-worked values. Vectors are compared with their own ==, which allows a tiny difference, so
 * rounding in the trigonometry does not fail a check.
 */
#include <gtest/gtest.h>

#include "platform/math/Quat.h"

namespace lh {
namespace {

TEST(Math, EulerConventions) {
    // Left-handed, y up: +90 about y turns forward to the right; +90 about x tilts it down.
    EXPECT_EQ(Quat::euler(0, 90, 0) * Vec3::forward(), Vec3::right());
    EXPECT_EQ(Quat::euler(90, 0, 0) * Vec3::forward(), Vec3::down());
    EXPECT_EQ(Quat::euler(0, 0, 90) * Vec3::right(), Vec3::up());
    // z applies first, then x, then y.
    Quat q = Quat::euler(30, 40, 50);
    // The rightmost factor acts first, so the z turn stands last in the product.
    Quat manual = Quat::angleAxis(40, Vec3::up()) * Quat::angleAxis(30, Vec3::right()) *
                  Quat::angleAxis(50, Vec3::forward());
    EXPECT_EQ(q, manual);
}

TEST(Math, EulerReadBackInZeroTo360) {
    struct Case {
        Vec3 in, out;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},       {{-10, 0, 0}, {350, 0, 0}}, {{0, -90, 0}, {0, 270, 0}},
        {{10, 20, 30}, {10, 20, 30}}, {{0, 370, 0}, {0, 10, 0}},  {{0, 0, -45}, {0, 0, 315}},
    };
    for (auto& c : cases) {
        Vec3 e = Quat::euler(c.in).eulerAngles();
        EXPECT_NEAR(e.x, c.out.x, 1e-3) << c.in.x << "," << c.in.y << "," << c.in.z;
        EXPECT_NEAR(e.y, c.out.y, 1e-3);
        EXPECT_NEAR(e.z, c.out.z, 1e-3);
        // The range is half open: a tiny negative angle plus 360 can round to 360 in float, and
        // that must not come back.
        for (float v : {e.x, e.y, e.z}) {
            EXPECT_GE(v, 0);
            EXPECT_LT(v, 360);
        }
    }
}

TEST(Math, Helpers) {
    EXPECT_FLOAT_EQ(lerp(0, 10, 2), 10) << "factor clamped";
    EXPECT_FLOAT_EQ(lerp(0, 10, -1), 0);
    // From 350 to 10 the short way is +20, and half of it gives 360; the other way round it is -20
    // and gives 0.
    EXPECT_FLOAT_EQ(angleLerp(350, 10, 0.5f), 360) << "shorter arc, not wrapped";
    EXPECT_FLOAT_EQ(angleLerp(10, 350, 0.5f), 0);
    EXPECT_FLOAT_EQ(angleLerp(720, 0, 1), 720) << "many turns: zero arc";
    EXPECT_TRUE((Vec3{1, 2, 3} == Vec3{1, 2, 3.000001f}));
    EXPECT_FALSE((Vec3{1, 2, 3} == Vec3{1, 2, 3.001f}));
    EXPECT_TRUE(isUnset(Vec3{0, 0, 0.000001f}));
    Quat a = Quat::euler(0, 0, 0), b = Quat::euler(0, 90, 0);
    EXPECT_EQ(slerp(a, b, 0.5f), Quat::euler(0, 45, 0));
    EXPECT_EQ(slerp(a, b, 3), b) << "factor clamped";
    EXPECT_EQ(lerp(a, b, 0.5f) * Vec3::forward(), (Vec3{1, 0, 1}).normalized());
    EXPECT_EQ(Quat::fromToRotation(Vec3::up(), Vec3::forward()) * Vec3::up(), Vec3::forward());
    // Opposite directions have a zero cross product and so no single turning axis; the test asks
    // just that up ends at down.
    EXPECT_EQ(Quat::fromToRotation(Vec3::up(), Vec3::down()) * Vec3::up(), Vec3::down());
    Quat look = Quat::lookRotation(Vec3{1, 0, 0});
    EXPECT_EQ(look * Vec3::forward(), Vec3::right());
    EXPECT_EQ(look * Vec3::up(), Vec3::up());
}

} // namespace
} // namespace lh
