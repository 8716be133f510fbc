/*
 * Checks the bone poses that the Animator writes: blends in one and two dimensions, key
 * interpolation over the bind pose, masked layers and cross-fades. Each test boots the rig, picks
 * a state or sets parameters, ticks, and compares local angles or positions with values worked out
 * from the fixture clips. The table tests boot anew for each case so that no parameter or clock
 * carries over.
 */
#include <cmath>

#include "tests/platform/animation/AnimatorRig.h"

namespace lh::test {
namespace {

using AnimatorPose = AnimatorRig;

// Degrees in -180..180 of a bone's local Euler angles.
Vec3 localAngles(const SceneObject& o) {
    Vec3 e = o.localEulerAngles();
    // Brings angles above 180 down by a full turn, so that 340 reads as -20 and can be compared
    // with a roll to the right.
    auto wrap = [](float d) { return d > 180 ? d - 360 : d; };
    return {wrap(e.x), wrap(e.y), wrap(e.z)};
}

void expectAngles(const SceneObject& o, Vec3 want) {
    Vec3 got = localAngles(o);
    EXPECT_NEAR(got.x, want.x, 0.05f) << o.name;
    EXPECT_NEAR(got.y, want.y, 0.05f) << o.name;
    EXPECT_NEAR(got.z, want.z, 0.05f) << o.name;
}

// Move blends Idle (spine straight) and Walk (spine tilted 20 degrees) by "speed".
TEST_F(AnimatorPose, OneDimensionalBlendsWeighTheirNeighbours) {
    struct Case {
        // The tilt is 20 degrees times the speed held to 0..1, so 0.25 gives 5 and 3 gives 20.
        // Infinity counts as the top end, and NaN must give the lower end instead of spreading
        // into the pose.
        float speed, spineX;
    } cases[] = {{-1, 0}, {0, 0},  {0.25f, 5},     {0.5f, 10},
                 {1, 20}, {3, 20}, {INFINITY, 20}, {NAN, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        boot();
        animator().play("Move");
        animator().setFloat("speed", c.speed);
        booted->tick(kFrame);
        expectAngles(bone("Spine"), {c.spineX, 0, 0});
    }
}

// Strafe: Idle at (0, 0), Walk at (0, 1) tilts x 20, Left at (-1, 0) rolls z 20, Right at (1, 0)
// rolls z -20.
TEST_F(AnimatorPose, TwoDimensionalBlendsFollowBothParameters) {
    struct Case {
        // Halfway to a motion gives half its angle, as 0.5 on x gives -10; a point beyond the
        // outermost motion, as 2 on x, keeps that motion's full angle.
        float x, y;
        Vec3 spine;
    } cases[] = {
        {0, 0, {0, 0, 0}},      {1, 0, {0, 0, -20}},   {-1, 0, {0, 0, 20}}, {0, 1, {20, 0, 0}},
        {0.5f, 0, {0, 0, -10}}, {0, 0.5f, {10, 0, 0}}, {2, 0, {0, 0, -20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        boot();
        animator().play("Strafe");
        animator().setFloat("x", c.x);
        animator().setFloat("y", c.y);
        booted->tick(kFrame);
        expectAngles(bone("Spine"), c.spine);
    }
}

TEST_F(AnimatorPose, KeysAreOffsetsOverTheBindPoseInterpolatedBetweenKeys) {
    std::string rig = kRigObjects;
    std::string spine = R"("name": "Spine", "position": [0, 0.1, 0])";
    // Gives the Spine a bind rotation other than identity by editing the scene text. The search
    // string must match the rig's text exactly, or replace throws.
    rig.replace(rig.find(spine), spine.size(), spine + R"(, "rotation": [0, 0, 10])");
    boot(rig);
    animator().play("Jump"); // Hips rise 1 m at 0.25 s and come back at 0.5 s
    // Half the way to the key at 0.25 s, so the Hips stand 0.5 m above their bind height of 1.
    booted->tick(0.125f);
    EXPECT_EQ(bone("Hips").localPosition(), Vec3(0, 1.5f, 0));
    EXPECT_EQ(bone("Spine").localRotation(), Quat::euler(0, 0, 10))
        << "a bone no clip of the state keys sits at its bind pose";
    animator().play("Move");
    animator().setFloat("speed", 1);
    booted->tick(0.25f);
    // The bind rotation stands on the left, so the key turns the bone within its bind frame; the
    // other order would give a different pose.
    EXPECT_EQ(bone("Spine").localRotation(), Quat::euler(0, 0, 10) * Quat::euler(20, 0, 0));
    EXPECT_EQ(bone("Hips").localPosition(), Vec3(0, 1.05f, 0)) << "halfway to Walk's key at 0.5 s";
}

// Layer 1 plays Aim (spine turned 40 degrees, left arm raised) over the spine and chest only.
TEST_F(AnimatorPose, ALayerPosesTheBonesOfItsMaskByItsWeight) {
    struct Case {
        float weight, spineY;
    } cases[] = {{0, 0}, {0.5f, 20}, {1, 40}, {2, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        boot();
        animator().setLayerWeight(1, c.weight);
        booted->tick(kFrame);
        expectAngles(bone("Spine"), {0, c.spineY, 0});
        // Aim raises this arm too, but the arm is outside the layer's mask and must not move.
        expectAngles(bone("LeftUpperArm"), {0, 0, 0});
        EXPECT_FLOAT_EQ(animator().layers[1].weight, std::min(c.weight, 1.0f));
    }
}

TEST_F(AnimatorPose, ACrossFadeBlendsTheTwoStatesByItsProgress) {
    boot();
    animator().setFloat("speed", 1); // Idle to Move (all Walk) over 0.25 s
    // Whole frames of 1/60 s make this 8 ticks, or 0.133 s, slightly more than half the fade; the
    // tolerance below allows for that.
    run(0.125f);
    ASSERT_TRUE(animator().isInTransition());
    float x = localAngles(bone("Spine")).x;
    EXPECT_NEAR(x, 10, 1.5f) << "halfway through the fade";
    run(0.2f);
    expectAngles(bone("Spine"), {20, 0, 0});
}

TEST_F(AnimatorPose, BonesAreFoundByNameOnceAndMissingOnesAreNull) {
    boot();
    Animator& a = animator();
    EXPECT_EQ(a.getBoneTransform(HumanBone::LeftFoot),
              booted->find("Rig/Hips/LeftUpperLeg/LeftLowerLeg/LeftFoot"));
    // The rig has neither a right arm nor a neck, so the lookup gives null instead of failing.
    EXPECT_EQ(a.getBoneTransform(HumanBone::RightHand), nullptr);
    EXPECT_EQ(a.getBoneTransform(HumanBone::Neck), nullptr);
}

} // namespace
} // namespace lh::test
