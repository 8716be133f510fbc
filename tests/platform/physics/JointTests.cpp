/*
 * Builds small jointed scenes on a PhysicsServer, steps them, and judges a joint by how the bodies
 * move, not by its internals. Pendulum supplies the world, the held block and the rod, and its
 * joint() gives a valid description that a test adjusts before passing it to createJoint. Tests
 * that care about a peak step the world themselves and sample the rod after each step. The last
 * test covers lifetime and refusal: a joint ends with its body, and a bad description throws an
 * error naming the field.
 */
#include "platform/physics/PhysicsServer.h"
#include "tests/platform/physics/PhysicsTestWorld.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

using namespace lh;
using namespace lh::physics;
using lh::physics::test::TestWorld;

namespace {

// A 1 kg rod 1 m long hanging from a static-like 100 kg block held kinematic at y = 3, joined
// at the rod's top; the rod starts straight down.
struct Pendulum {
    // No ground, so the rod has nothing to land on and a broken joint shows up as a long fall.
    TestWorld t{WorldDesc{}, false};
    BodyId top, rod;
    Pendulum() {
        top = t.dynamicBox({0, 3, 0}, {0.2f, 0.2f, 0.2f}, 100);
        // Kinematic, so the block does not fall with the rod and the pivot stays fixed in the
        // world.
        t.server.setKinematic(top, true);
        // A half height of 0.5 centred at y = 2.5 puts the rod's top at y = 3, the pivot. That is
        // also the block's centre, so the two boxes overlap by 0.2 m, which works because joined
        // bodies do not collide.
        rod = t.dynamicBox({0, 2.5f, 0}, {0.05f, 0.5f, 0.05f}, 1);
    }
    // The rod's direction, straight down, goes into a different field for each type. A hinge turns
    // about x, so x is the axis and down the normal; a cone's axis lies along the rod, and x is
    // only a perpendicular reference. Axis and normal must not be parallel.
    JointDesc joint(JointType type) const {
        JointDesc d;
        d.type = type;
        d.body = rod;
        d.connectedBody = top;
        d.pivot = {0, 3, 0};
        d.axis = type == JointType::Hinge ? Vec3{1, 0, 0} : Vec3{0, -1, 0};
        d.normal = type == JointType::Hinge ? Vec3{0, -1, 0} : Vec3{1, 0, 0};
        return d;
    }
    // The rod's swing from straight down, degrees.
    float swing() const {
        // The rotated down vector's dot product with world down is -down.y, so acos gives an
        // unsigned angle: swings to either side count as positive. The clamp matters because
        // rounding can give 1.0000001, for which acos returns NaN, and std::max(most, NaN) would
        // silently keep the old peak.
        Vec3 down = t.server.pose(rod).rotation * Vec3{0, -1, 0};
        return std::acos(std::clamp(-down.y, -1.0f, 1.0f)) / kDeg2Rad;
    }
};

} // namespace

TEST(PhysicsJoint, LimitsHoldTheSwingAndThePivotHolds) {
    struct Case {
        const char* name;
        JointType type;
        float lower, upper, swing1; // hinge limits; cone half angle
        Vec3 push;                  // angular velocity given to the rod, rad/s
        float maxSwing;             // degrees it may reach
    };
    // Each maxSwing is the limit on the pushed side plus 3 degrees of give: 30 + 3, 10 + 3 and 25
    // + 3. The third case pushes about z, where a hinge about x has no freedom, so only 2 degrees
    // are allowed.
    for (const Case& c : {
             Case{"hinge within its range", JointType::Hinge, -10, 30, 0, {8, 0, 0}, 33},
             Case{"hinge the other way", JointType::Hinge, -10, 30, 0, {-8, 0, 0}, 13},
             Case{"hinge keeps its plane", JointType::Hinge, -10, 30, 0, {0, 0, 8}, 2},
             Case{"cone", JointType::ConeTwist, 0, 0, 25, {0, 0, 8}, 28},
         }) {
        SCOPED_TRACE(c.name);
        Pendulum p;
        JointDesc d = p.joint(c.type);
        d.lowerLimit = c.lower;
        d.upperLimit = c.upper;
        d.swingLimit1 = d.swingLimit2 = c.swing1;
        JointId j = p.t.server.createJoint(d);
        p.t.server.setAngularVelocity(p.rod, c.push);
        float most = 0, stretch = 0;
        // Sampled after each step, because the rod swings back and a single check at the end would
        // miss the overshoot.
        for (int i = 0; i < 100; ++i) {
            p.t.server.step(p.t.world);
            most = std::max(most, p.swing());
            stretch = std::max(stretch, p.t.server.jointSeparation(j));
        }
        EXPECT_LT(most, c.maxSwing);
        EXPECT_LT(stretch, 0.01f);
        // The rod's centre is 0.5 m below the pivot. At 30 degrees it rises to 3 - 0.5 * cos 30 =
        // 2.57, still within 0.1 of 2.5, while a loose rod would fall many metres.
        EXPECT_NEAR(p.t.server.pose(p.rod).position.y, 2.5f, 0.1f) << "hangs from its pivot";
    }
}

TEST(PhysicsJoint, AnOffCentreConeHoldsTheRodToOneSide) {
    // A cone of 30 degrees whose centre leans 40 degrees forward (or back): the rod, made
    // straight down, is pushed into it and hangs there, never back past the cone's near edge.
    for (float centre : {-40.0f, 40.0f}) {
        SCOPED_TRACE(centre);
        Pendulum p;
        JointDesc d = p.joint(JointType::ConeTwist);
        d.swingLimit1 = d.swingLimit2 = 30;
        d.swingCentre = centre;
        p.t.server.createJoint(d);
        float lo = 1e9f, hi = -1e9f; // the rod's lean towards +z, degrees
        for (int i = 0; i < 100; ++i) {
            p.t.server.step(p.t.world);
            Vec3 down = p.t.server.pose(p.rod).rotation * Vec3{0, -1, 0};
            // Zero is straight down and positive leans towards +z. The sign is flipped for the
            // positive centre, so both cases are mirrored onto the same bounds.
            float lean = std::atan2(down.z, -down.y) / kDeg2Rad * (centre < 0 ? 1 : -1);
            // The first 11 steps are not counted: the rod starts at 0 degrees, outside the cone,
            // and would fix lo there before the joint has pushed it in.
            if (i > 10) lo = std::min(lo, lean), hi = std::max(hi, lean);
        }
        // The cone runs from 40 - 30 = 10 to 40 + 30 = 70 degrees; the bounds leave 5 degrees of
        // slack at the near edge and 3 at the far one.
        EXPECT_GT(lo, 5);
        EXPECT_LT(hi, 73);
    }
}

TEST(PhysicsJoint, JoinedBodiesDoNotCollide) {
    for (bool joined : {false, true}) {
        SCOPED_TRACE(joined ? "joined" : "apart");
        TestWorld t(WorldDesc{}, false);
        BodyId a = t.dynamicBox({0, 0, 0}, {0.5f, 0.5f, 0.5f});
        BodyId b = t.dynamicBox({0.6f, 0, 0}, {0.5f, 0.5f, 0.5f}); // overlapping by 0.4 m
        // Without gravity only contact or the joint can change the gap between the boxes.
        t.server.setUseGravity(a, false);
        t.server.setUseGravity(b, false);
        if (joined) {
            JointDesc d;
            d.body = b;
            d.connectedBody = a;
            d.pivot = {0.3f, 0, 0};
            t.server.createJoint(d);
        }
        t.run(0.2f);
        // Two half widths of 0.5 m stop touching at a gap of 1 m, so 0.9 means the contact has
        // pushed them nearly clear; joined, the starting 0.6 must remain.
        float gap = t.server.pose(b).position.x - t.server.pose(a).position.x;
        if (joined)
            EXPECT_NEAR(gap, 0.6f, 1e-3f) << "overlapping parts of one chain stay put";
        else
            EXPECT_GT(gap, 0.9f) << "apart, they push each other out";
    }
}

TEST(PhysicsJoint, GoesWithItsBodyAndRefusesBadValues) {
    Pendulum p;
    JointId j = p.t.server.createJoint(p.joint(JointType::ConeTwist));
    EXPECT_TRUE(p.t.server.isValid(j));
    p.t.server.destroyBody(p.rod);
    EXPECT_FALSE(p.t.server.isValid(j)) << "a joint does not outlive its body";
    // A stale id is an error, not a silent no-op, so callers must not destroy a joint after its
    // body.
    EXPECT_THROW(p.t.server.destroyJoint(j), PhysicsError);
    p.t.run(0.1f); // and the world steps on without it

    Pendulum q;
    BodyDesc fixed;
    fixed.type = BodyType::Static;
    BodyId still = q.t.server.createBody(q.t.world, fixed);
    // spoil is a plain function pointer, so its lambdas cannot capture; the static body's id is
    // passed as an argument for the one case that needs it.
    struct Bad {
        const char* field;
        void (*spoil)(JointDesc&, BodyId);
    };
    // Each case breaks one thing in an otherwise valid hinge, so the reported field can only come
    // from that change. Limits in the wrong order, 40 above 10, are reported under lowerLimit.
    for (const Bad& b : {
             Bad{"axis", [](JointDesc&d, BodyId) { d.axis = {}; }},
             Bad{"normal", [](JointDesc&d, BodyId) { d.normal = d.axis; }},
             Bad{"swingLimit1", [](JointDesc&d, BodyId) { d.swingLimit1 = -5; }},
             Bad{"lowerLimit", [](JointDesc&d, BodyId) { d.lowerLimit = 40, d.upperLimit = 10; }},
             Bad{"pivot", [](JointDesc&d, BodyId) { d.pivot.x = NAN; }},
             Bad{"connectedBody", [](JointDesc&d, BodyId) { d.connectedBody = d.body; }},
             Bad{"body", [](JointDesc&d, BodyId still) { d.body = still; }},
         }) {
        SCOPED_TRACE(b.field);
        JointDesc d = q.joint(JointType::Hinge);
        b.spoil(d, still);
        try {
            q.t.server.createJoint(d);
            // Not FAIL, which would return from the test and leave the remaining cases untried.
            ADD_FAILURE() << "accepted";
        } catch (const PhysicsError& e) {
            EXPECT_EQ(e.field(), b.field);
        }
    }
}
