/*
 * Tests how an Animator bends a leg to a foot goal and turns the head to a look-at point. A helper
 * component sets the goals from the onAnimatorIK hook, so a test fills in the helper's fields,
 * ticks one frame, and reads the bones' world positions and rotations. Goals last for one step
 * only, which is why the helper sets them again on every call. Expected values follow from the
 * rig's bone offsets.
 */
#include "tests/platform/animation/AnimatorRig.h"

namespace lh::test {
namespace {

// Sets the left foot's goal (and the look-at) in each IK pass, as a character would.
class FootReacher : public Component {
  public:
    Vec3 target;
    // With these defaults only the foot's position is driven; rotation and look-at stay off until
    // a test raises their weights.
    float weight = 1;
    float rotationWeight = 0;
    Quat rotation;
    float lookWeight = 0, lookClamp = 0;
    Vec3 lookAt;
    // One entry for each call of the hook, kept across frames, so both the number of calls and
    // their layers can be checked.
    std::vector<int> layers;

    void onAnimatorIK(int layer) override {
        layers.push_back(layer);
        Animator& a = *getComponent<Animator>();
        a.setIKPosition(AvatarIKGoal::LeftFoot, target);
        a.setIKPositionWeight(AvatarIKGoal::LeftFoot, weight);
        a.setIKRotation(AvatarIKGoal::LeftFoot, rotation);
        a.setIKRotationWeight(AvatarIKGoal::LeftFoot, rotationWeight);
        a.setLookAtPosition(lookAt);
        a.setLookAtWeight(lookWeight, 0, 1, 0, lookClamp);
    }
};

class AnimatorIK : public AnimatorRig {
  protected:
    void SetUp() override {
        // The base set-up comes first, and the type is registered before a test boots a scene or
        // adds the component.
        AnimatorRig::SetUp();
        TypeRegistry::get().add<FootReacher>("FootReacher");
    }
    // Adds the component on the first call after a boot and finds the same one afterwards. Each
    // boot thus starts from default fields, and a reference kept from before a boot is dangling.
    FootReacher& reacher() {
        auto* r = booted->find("Rig")->getComponent<FootReacher>();
        return r ? *r : *booted->find("Rig")->addComponent<FootReacher>();
    }
    Vec3 hip() { return bone("LeftUpperLeg").position(); }
    Vec3 knee() { return bone("LeftLowerLeg").position(); }
    Vec3 foot() { return bone("LeftFoot").position(); }
    // Each leg bone is 0.45 m long in the rig, so any other distance means a bone was stretched or
    // shifted instead of only turned.
    void expectLimbLengthsKept() {
        EXPECT_NEAR(distance(hip(), knee()), 0.45f, 1e-4f);
        EXPECT_NEAR(distance(knee(), foot()), 0.45f, 1e-4f);
    }
};

void expectNear(Vec3 got, Vec3 want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// The left leg: hip at (-0.1, 1, 0), two bones of 0.45 m, straight down at rest.
TEST_F(AnimatorIK, AReachableGoalIsReachedExactlyWithTheKneeForward) {
    struct Case {
        const char* what;
        // The leg reaches 0.9 m from the hip. The last target is 0.8999 m away, just inside that
        // limit, where the knee is almost straight and rounding matters most.
        Vec3 target;
    } cases[] = {
        {"lifted forward", {-0.1f, 0.4f, 0.3f}},
        {"to the side and back", {0.2f, 0.5f, -0.2f}},
        {"almost stretched", {-0.1f, 0.1001f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boot();
        reacher().target = c.target;
        booted->tick(kFrame);
        expectNear(foot(), c.target);
        expectLimbLengthsKept();
    }
    boot();
    // The goal is 0.6 m straight below the hip, so the knee must move out by sqrt(0.45² - 0.3²),
    // about 0.335 m. A straight leg gives no bend direction of its own, hence the check on z.
    reacher().target = {-0.1f, 0.4f, 0};
    booted->tick(kFrame);
    EXPECT_GT(knee().z, 0.1f) << "a straight leg bends its knee forwards";
}

TEST_F(AnimatorIK, AnUnreachableGoalStretchesTheLimbTowardsIt) {
    boot();
    reacher().target = {1.4f, 1, 0}; // 1.5 m to the right of the hip
    booted->tick(kFrame);
    // All on the line from the hip at x -0.1 towards the goal: the knee at -0.1 + 0.45 = 0.35 and
    // the foot at -0.1 + 0.9 = 0.8.
    expectNear(knee(), {0.35f, 1, 0});
    expectNear(foot(), {0.8f, 1, 0});
}

TEST_F(AnimatorIK, TheBendPlaneComesFromThePose) {
    // The thigh tilted outwards and the shin back in: the knee points to the left (-x).
    std::string rig = kRigObjects;
    std::string thigh = R"("name": "LeftUpperLeg", "position": [-0.1, 0, 0])";
    std::string shin = R"("name": "LeftLowerLeg", "position": [0, -0.45, 0])";
    rig.replace(rig.find(thigh), thigh.size(), thigh + R"(, "rotation": [0, 0, -30])");
    rig.replace(rig.find(shin), shin.size(), shin + R"(, "rotation": [0, 0, 60])");
    boot(rig);
    // The tilted thigh puts the knee 0.45 * sin 30 = 0.225 m left of the hip. This is asserted
    // before the tick so that the later check cannot pass on a pose that was never bent.
    ASSERT_LT(knee().x, hip().x - 0.1f);
    reacher().target = {-0.1f, 0.5f, 0.1f};
    booted->tick(kFrame);
    expectNear(foot(), {-0.1f, 0.5f, 0.1f});
    EXPECT_LT(knee().x, hip().x - 0.1f) << "the knee stays on its side";
}

TEST_F(AnimatorIK, WeightsBlendWithTheAnimatedPoseAndLastOneStep) {
    boot();
    Vec3 rest = foot();
    reacher().target = rest + Vec3(0, 0.2f, 0.2f);
    reacher().weight = 0.5f;
    booted->tick(kFrame);
    expectNear(foot(), rest + Vec3(0, 0.1f, 0.1f));

    reacher().weight = 1;
    reacher().rotation = Quat::euler(30, 0, 0);
    reacher().rotationWeight = 1;
    booted->tick(kFrame);
    EXPECT_EQ(bone("LeftFoot").rotation(), Quat::euler(30, 0, 0));

    booted->find("Rig")->getComponent<FootReacher>()->setEnabled(false);
    booted->tick(kFrame);
    expectNear(foot(), rest);
    EXPECT_EQ(bone("LeftFoot").rotation(), Quat::identity()) << "goals not set again lapse";
}

TEST_F(AnimatorIK, TheHookRunsForTheLayersWithAnIKPassBeforeTheSolver) {
    boot();
    reacher().target = {-0.1f, 0.4f, 0.3f};
    booted->tick(kFrame);
    booted->tick(kFrame);
    EXPECT_EQ(reacher().layers, (std::vector<int>{0, 0})) << "the upper layer has no IK pass";
}

TEST_F(AnimatorIK, TheHeadLooksAtItsTargetWithinTheClamp) {
    struct Case {
        Vec3 at;
        float clamp;
        // The head sits at 1 + 0.1 + 0.2 + 0.3 = 1.6 m, level with the targets, so the turn is
        // purely sideways and the angle follows from x and z alone.
        float degreesTurned;
    } cases[] = {
        {{1, 1.6f, 0}, 0, 90},     // to the right, unlimited
        {{1, 1.6f, 1}, 0, 45},     // ahead and to the right
        {{1, 1.6f, 0}, 0.75f, 45}, // limited to 45 degrees
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degreesTurned);
        boot();
        // Switches the foot goal off, since its target is left unset here.
        reacher().weight = 0;
        reacher().lookAt = c.at;
        reacher().lookWeight = 1;
        reacher().lookClamp = c.clamp;
        booted->tick(kFrame);
        Vec3 face = bone("Head").forward();
        // Rounding can push the dot product just past 1, where acos returns NaN, so it is clamped.
        // The angle has no sign, which is why the side is checked separately.
        EXPECT_NEAR(std::acos(clamp(dot(face, Vec3::forward()), -1.0f, 1.0f)) * kRad2Deg,
                    c.degreesTurned, 0.1f);
        EXPECT_GT(face.x, 0) << "towards the target";
    }
}

} // namespace
} // namespace lh::test
