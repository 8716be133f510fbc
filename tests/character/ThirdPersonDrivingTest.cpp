/*
 * Drives the player character through boarding, riding and leaving vehicles, and through footsteps
 * and foot placement. A test positions the character, feeds simulated input and advances frames,
 * then compares the controller's public fields with the vehicle, body, collider and animator.
 * Boarding depends on order: the character has to be seen by the boarding trigger before the
 * press, which is why walkInto runs ahead of it. Sounds are judged from the log of service calls
 * the engine keeps, and a few tests skip input and call the controller's methods directly to
 * isolate one rule.
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "character/CharacterScene.h"
#include "character/TovFootPlacement.h"
#include "platform/animation/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "vehicle/Vehicle.h"

namespace lh::test {

// The playground parks a kit car at (20, 0, -25) and a kit motorcycle at (30, 0, -25), each with
// its boarding area on its left; gravel at (0, 0, -25) and a wooden deck at (-8, 0, -25).
class ThirdPersonDrivingTest : public CharacterScene {
  public:
    Vehicle& vehicle(const char* name) { return comp<Vehicle>(name); }
    // Stands the character in the vehicle's boarding area and lets the trigger see it.
    void walkInto(const char* name) {
        // The area is found by its path below the vehicle. Only its x and z are used, so the
        // character stands at height 0 however high the trigger sits.
        SceneObject& area = obj(std::string(name) + "/BoardingArea");
        place({area.position().x, 0, area.position().z});
        tick(3);
    }
    // Tests read IsDriving straight after a press, so no extra tick follows it here. Those that
    // need the rider settled in the pose add their own frames.
    void board(const char* name) {
        walkInto(name);
        press("Interact");
    }
    Collider& capsule() { return comp<Collider>("Character"); }
    // The footstep clips played so far, in order.
    std::vector<std::string> steps() {
        // Each logged detail is cut after its first space, so "x footstep_1" gives "footstep_1".
        // Without a space, find returns npos, adding 1 wraps to 0 and the whole text is kept. The
        // log keeps growing during a test, so callers compare sizes or clear it first.
        std::vector<std::string> out;
        for (const auto& c : engine->services.calls())
            if (c.service == "audio" && c.call == "playOneShot")
                out.push_back(c.detail.substr(c.detail.find(' ') + 1));
        return out;
    }
};

// A press takes effect in the next frame's driving pose: seated, weapon off, body a trigger.
TEST_F(ThirdPersonDrivingTest, BoardingFromTheNextFrame) {
    struct Case {
        const char* vehicle;
    };
    for (Case c : {Case{"KitCar"}, Case{"KitMotorcycle"}}) {
        SCOPED_TRACE(c.vehicle);
        // Reloading for each vehicle gives the second case a character that has not driven yet.
        // References such as v have to be fetched after this, as they belong to the loaded scene.
        load("Kit_Playground");
        walkInto(c.vehicle);
        Vehicle& v = vehicle(c.vehicle);
        EXPECT_TRUE(tpc().ToEnterVehicle);
        EXPECT_EQ(tpc().VehicleInArea.get(), &v);
        // Armed on purpose, so that the later check shows boarding itself putting the weapon away.
        tpc().IsArmed = true;
        // Holding the button with single ticks, instead of using press, lets the test stop between
        // the frame of the press and the frame that seats the rider.
        hold("Interact");
        tick();
        EXPECT_TRUE(tpc().IsDriving);
        EXPECT_FALSE(tpc().ToEnterVehicle);
        EXPECT_FALSE(v.IsOn) << "the press frame does not seat yet";
        // Being more than 0.3 from the seat here proves that the match within 0.001 one frame
        // later comes from a real move.
        Vec3 before = body().position();
        EXPECT_GT((before - v.PlayerLocation->position()).magnitude(), 0.3f);
        release("Interact");
        tick();
        EXPECT_LT((body().position() - v.PlayerLocation->position()).magnitude(), 1e-3f);
        EXPECT_TRUE(v.IsOn);
        EXPECT_FALSE(tpc().IsArmed);
        EXPECT_EQ(tpc().WeaponID, -1);
        EXPECT_TRUE(capsule().isTrigger);
        EXPECT_FALSE(rb().useGravity);
        EXPECT_TRUE(tpc().anim->getBool("driving"));
        tick(30);
        // The tolerance is wider than at seating because the vehicle can move on its suspension or
        // wheels while the rider is carried along.
        EXPECT_LT((body().position() - v.PlayerLocation->position()).magnitude(), 0.2f)
            << "follows the seat within a frame";
    }
}

TEST_F(ThirdPersonDrivingTest, PressingOutsideAnyAreaDoesNothing) {
    // About 25 m from the car at (20, 0, -25): 20 across and 15 along.
    place({0, 0, -10});
    tick(3);
    press("Interact");
    tick();
    EXPECT_FALSE(tpc().IsDriving);
    EXPECT_FALSE(tpc().ToEnterVehicle);
    EXPECT_FALSE(vehicle("KitCar").IsOn);
    EXPECT_FALSE(capsule().isTrigger);
}

// Leaving steps out to the character's left, upright; still inside the area there is no prompt,
// but a press boards again.
TEST_F(ThirdPersonDrivingTest, LeavingToTheLeftAndBoardingAgain) {
    struct Case {
        const char* vehicle;
        float side;
    };
    for (Case c : {Case{"KitCar", 1.2f}, Case{"KitMotorcycle", 0.5f}}) {
        SCOPED_TRACE(c.vehicle);
        load("Kit_Playground");
        board(c.vehicle);
        tick(10);
        Vehicle& v = vehicle(c.vehicle);
        hold("Interact");
        tick();
        release("Interact");
        EXPECT_FALSE(tpc().IsDriving);
        // The offset starts at the vehicle's own position, not at its seat, and uses the
        // character's right after it has left, so the test follows whatever heading it ends up
        // with.
        Vec3 expected = v.object().position() - body().right() * c.side;
        EXPECT_LT((body().position() - expected).magnitude(), 1e-3f);
        Vec3 e = body().eulerAngles();
        // The sine avoids the wrap of Euler angles: 359.999 degrees is upright too, and gives
        // about -0.00002 where the raw angle would look far from 0.
        EXPECT_NEAR(std::sin(e.x * kDeg2Rad), 0, 1e-4f);
        EXPECT_NEAR(std::sin(e.z * kDeg2Rad), 0, 1e-4f);
        Vec3 toCharacter = body().position() - v.object().position();
        // The check above used the character's axes, this one uses the vehicle's. For the car the
        // limit is -1.08, which leaves room for the two headings to differ by roughly 25 degrees.
        EXPECT_LT(dot(toCharacter, v.object().right()), -c.side * 0.9f) << "on the vehicle's left";
        tick(5);
        EXPECT_FALSE(v.IsOn);
        EXPECT_FALSE(capsule().isTrigger);
        EXPECT_TRUE(rb().useGravity);
        EXPECT_FALSE(tpc().ToEnterVehicle) << "no prompt after leaving";
        // The vehicle stays remembered although the prompt is off, which is what lets the next
        // press board without walking out and in again.
        EXPECT_EQ(tpc().VehicleInArea.get(), &v);
        press("Interact");
        EXPECT_TRUE(tpc().IsDriving);
        EXPECT_TRUE(v.IsOn);
    }
}

// Boarded upright, the motorcycle keeps its rider up through a turn, and stands once left.
TEST_F(ThirdPersonDrivingTest, TheMotorcycleCarriesItsRiderThroughATurnAndStandsWhenLeft) {
    load("Kit_Playground");
    board("KitMotorcycle");
    tick(10);
    SceneObject& bike = obj("KitMotorcycle");
    // Euler angles run up to 360, so a lean of 350 becomes -10 and counts as 10. The bike is
    // captured by reference, so each call reads the current lean.
    auto roll = [&] {
        float r = bike.eulerAngles().z;
        return std::fabs(r > 180 ? r - 360 : r);
    };
    hold("Vertical", 0.5f);
    hold("Horizontal", -0.5f);
    float worst = 0;
    for (int i = 0; i < 150; ++i) {
        tick();
        worst = std::max(worst, roll());
    }
    EXPECT_LT(worst, 50);
    // Without this, a motorcycle that never moved would pass the lean limit too.
    EXPECT_GT(comp<Rigidbody>("KitMotorcycle").velocity.magnitude(), 3) << "it rode";
    release("Vertical");
    release("Horizontal");
    tick(60);
    press("Interact");
    ASSERT_FALSE(tpc().IsDriving);
    worst = 0;
    // The first 121 frames give the bike time to settle after the rider steps off. Only the last
    // 119 count towards the worst lean, which was reset so the turn does not leak in.
    for (int i = 0; i < 240; ++i) {
        tick();
        if (i > 120) worst = std::max(worst, roll());
    }
    EXPECT_LT(worst, 10) << "parked, it stands";
}

TEST_F(ThirdPersonDrivingTest, LeavingTheAreaWhileDrivingKeepsTheVehicle) {
    board("KitCar");
    Collider& area = comp<Collider>("KitCar/BoardingArea");
    // The exit is delivered by hand, so the event is the one thing that differs from ordinary
    // driving.
    tpc().onTriggerExit(area);
    tick();
    EXPECT_EQ(tpc().VehicleInArea.get(), &vehicle("KitCar"));
    EXPECT_TRUE(tpc().IsDriving);
}

TEST_F(ThirdPersonDrivingTest, AnAreaWithoutAVehicleLeavesNothingToBoard) {
    SceneObject& lone = engine->createObject("LoneArea");
    // Tag and trigger match a real boarding area, so the absence of a vehicle is what has to stop
    // the boarding.
    lone.tag = "VehicleArea";
    Collider& c = *lone.addComponent<Collider>();
    c.isTrigger = true;
    tpc().onTriggerEnter(c);
    EXPECT_FALSE(tpc().VehicleInArea.get());
    press("Interact");
    EXPECT_FALSE(tpc().IsDriving);
}

// The vehicle's object goes while driven: on foot again in the frame that finds it gone.
TEST_F(ThirdPersonDrivingTest, ADestroyedVehicleWhileDriving) {
    board("KitCar");
    tick(5);
    // The object is gone before the next frame starts, so the controller meets the loss in its own
    // update. No reference to the vehicle is kept here, as it would dangle.
    engine->destroyImmediate(obj("KitCar"));
    tick();
    EXPECT_FALSE(tpc().IsDriving);
    EXPECT_FALSE(capsule().isTrigger);
    EXPECT_TRUE(rb().useGravity);
    EXPECT_FALSE(tpc().anim->getBool("driving") && tpc().IsDriving);
    // More frames show that the character stays on foot and does not slip back into driving.
    tick(30);
    EXPECT_FALSE(tpc().IsDriving);
}

// The solver brings hands and feet onto the vehicle's limb markers, and the animator holds the
// markers as its goals.
TEST_F(ThirdPersonDrivingTest, IKGoalsReachTheLimbMarkers) {
    for (const char* name : {"KitCar", "KitMotorcycle"}) {
        SCOPED_TRACE(name);
        load("Kit_Playground");
        board(name);
        tick(30);
        Vehicle& v = vehicle(name);
        Animator& a = *tpc().anim;
        struct Limb {
            AvatarIKGoal goal;
            HumanBone bone;
            SceneObject* marker;
        };
        const Limb limbs[] = {
            {AvatarIKGoal::RightHand, HumanBone::RightHand, v.RightHandPositionIK.get()},
            {AvatarIKGoal::LeftHand, HumanBone::LeftHand, v.LeftHandPositionIK.get()},
            {AvatarIKGoal::RightFoot, HumanBone::RightFoot, v.RightFootPositionIK.get()},
            {AvatarIKGoal::LeftFoot, HumanBone::LeftFoot, v.LeftFootPositionIK.get()},
        };
        for (const Limb& l : limbs) {
            ASSERT_NE(l.marker, nullptr);
            EXPECT_LT((a.getIKPosition(l.goal) - l.marker->position()).magnitude(), 0.05f);
            SceneObject* bone = a.getBoneTransform(l.bone);
            ASSERT_NE(bone, nullptr);
            // The markers are within the limbs' reach: hands and feet are on them.
            SceneObject* lower = bone->parent();
            // Two parents up from a hand or foot is the root of the limb. Its reach is the sum of
            // both bone lengths: 0.3 and 0.25 would reach a marker 0.5 away but not one at 0.6.
            SceneObject* upper = lower->parent();
            float reach = distance(upper->position(), lower->position()) +
                          distance(lower->position(), bone->position());
            EXPECT_LT(distance(upper->position(), l.marker->position()), reach)
                << "bone " << int(l.bone);
            // Checked after the reach, so a failure here alone points at the solver and not at a
            // marker placed too far away.
            EXPECT_LT(distance(bone->position(), l.marker->position()), 0.02f)
                << "bone " << int(l.bone);
        }
    }
}

// Seated in the car, the driver's head is under the roof and inside the cabin, with room for the
// skull and hair above the head bone.
TEST_F(ThirdPersonDrivingTest, TheSeatedDriversHeadIsUnderTheRoof) {
    board("KitCar");
    runFor(2); // the driving pose has blended in
    SceneObject& car = obj("KitCar");
    SceneObject* head = tpc().anim->getBoneTransform(HumanBone::Head);
    ASSERT_NE(head, nullptr);
    // The cabin is the car's highest collider.
    const Collider* cabin = nullptr;
    // Colliders are ranked by their top edge, centre plus half the height: a centre at 1.2 with
    // height 0.8 tops out at 1.6. Other component types fail the cast and are passed over.
    for (const auto& c : car.components())
        if (auto* col = dynamic_cast<const Collider*>(c.get()))
            if (!cabin || col->center.y + col->size.y / 2 > cabin->center.y + cabin->size.y / 2)
                cabin = col;
    ASSERT_NE(cabin, nullptr);
    float roof = cabin->center.y + cabin->size.y / 2;
    // Collider centres and sizes are in the car's local space, so the head is converted to it
    // before comparing. Otherwise the car's place and heading would enter the result.
    Vec3 local = car.inverseTransformPoint(head->position());
    EXPECT_LT(local.y, roof - 0.3f) << "head bone at " << local.y << ", roof at " << roof;
    EXPECT_GT(local.y, roof - 0.6f) << "sitting up, not slumped";
    Vec3 lo = cabin->center - cabin->size / 2, hi = cabin->center + cabin->size / 2;
    EXPECT_GT(local.x, lo.x + 0.15f);
    EXPECT_LT(local.x, hi.x - 0.15f);
    EXPECT_GT(local.z, lo.z + 0.15f);
    EXPECT_LT(local.z, hi.z - 0.15f);
    // The highest point of the head's shapes stays clear of the roof's underside.
    float top = -1e9f;
    // Half the vertical scale is the half height of a shape one unit tall, so adding it to the
    // centre gives the top of each part.
    for (SceneObject* part : head->children())
        top =
            std::max(top, car.inverseTransformPoint(part->position()).y + part->lossyScale().y / 2);
    EXPECT_LT(top, roof - 0.1f);
}

// Steps come every MaxFootstepTime / speed factor on tagged ground, from that tag's clips.
TEST_F(ThirdPersonDrivingTest, FootstepsPerSurface) {
    struct Case {
        const char* surface;
        Vec3 start;
        std::set<std::string> clips; // empty: no steps
    };
    const Case cases[] = {
        {"gravel", {0, 0, -29}, {"footstep_1", "footstep_2", "footstep_3"}},
        {"wood", {-8, 0, -29}, {"footstep_4"}},
        {"untagged ground", {0, 0, -8}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.surface);
        load("Kit_Playground");
        place(c.start);
        tick();
        hold("Vertical");
        runFor(3);
        auto played = steps();
        // Handled apart because the lower bound of two steps below would fail for ground that must
        // stay silent.
        if (c.clips.empty()) {
            EXPECT_TRUE(played.empty());
            continue;
        }
        EXPECT_GE(played.size(), 2u);
        EXPECT_LE(played.size(), 7u);
        for (const auto& p : played)
            EXPECT_TRUE(c.clips.count(p)) << p;
    }
}

TEST_F(ThirdPersonDrivingTest, FootstepsStopAndRestartWithAFreshTimer) {
    place({0, 0, -29});
    tick();
    hold("Vertical");
    runFor(1.5);
    size_t walked = steps().size();
    EXPECT_GE(walked, 1u);
    release("Vertical");
    tick();
    // Exactly 0 is expected one frame after letting go: the timer is reset, not run down.
    EXPECT_EQ(tpc().currentFootstepTime, 0);
    runFor(2);
    EXPECT_EQ(steps().size(), walked) << "no steps standing still";
    EXPECT_EQ(tpc().currentFootstepTime, 0);
    hold("Vertical");
    // Shorter than one step interval, so a step heard here would mean time left over from the
    // earlier walk.
    runFor(0.3);
    EXPECT_EQ(steps().size(), walked) << "a fresh timer waits a whole step";
    runFor(2);
    EXPECT_GT(steps().size(), walked);
}

TEST_F(ThirdPersonDrivingTest, NoFootstepsWhileDriving) {
    board("KitCar");
    hold("Vertical");
    runFor(2);
    EXPECT_TRUE(steps().empty());
}

// Every entry naming the tag plays on one step; a clip is picked evenly within its entry.
TEST_F(ThirdPersonDrivingTest, FootstepEntriesAndClipChoice) {
    ThirdPersonController::FootstepAudios extra;
    // Same tag as the gravel entry already present, so both entries match the ground underfoot.
    extra.SurfaceTag = "Gravel";
    extra.AudioClips.push_back({"step_extra"});
    tpc().FootstepAudioClips.push_back(extra);
    place({0, 0, -29});
    tick();
    hold("Vertical");
    tick(10);
    // Drops steps from the walk-in, so the counts below cover the forced steps alone.
    engine->services.clear();
    constexpr int kSteps = 600;
    for (int i = 0; i < kSteps; ++i) {
        // Filling the timer makes a step due at once. No frame runs inside the loop, so the
        // character stays walking on gravel for all 600 calls.
        tpc().currentFootstepTime = tpc().MaxFootstepTime;
        tpc().FootstepsTimer();
        EXPECT_EQ(tpc().currentFootstepTime, 0);
    }
    std::map<std::string, int> count;
    for (const auto& p : steps())
        ++count[p];
    EXPECT_EQ(count["step_extra"], kSteps) << "the second entry plays on every step too";
    // Three clips share 600 steps, so each should get 200, give or take 60. That is about five
    // standard deviations for an even pick, so chance alone hardly ever fails it.
    for (const char* clip : {"footstep_1", "footstep_2", "footstep_3"})
        EXPECT_NEAR(count[clip], kSteps / 3, kSteps / 10) << clip;
}

// The switches the character writes into its foot placement, by state.
TEST_F(ThirdPersonDrivingTest, FootPlacementSwitches) {
    struct Case {
        const char* name;
        bool grounded, crouched, rolling, driving;
        bool smoothBefore;
        bool smooth, block, dynamic;
    };
    const Case cases[] = {
        {"grounded standing", true, false, false, false, false, true, false, true},
        {"grounded crouched", true, true, false, false, false, true, false, false},
        {"airborne", false, false, false, false, true, false, true, false},
        {"driving", true, false, false, true, true, false, true, false},
        {"rolling keeps the blend", true, false, true, false, true, true, true, false},
    };
    SceneObject& fpObj = engine->createObject("Feet", &body());
    TovFootPlacement& fp = *fpObj.addComponent<TovFootPlacement>();
    tpc().FootPlacerIK = &fp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In most cases this starts opposite to the expected value, so the call has to write it.
        // Rolling starts and ends true, showing that the blend is left as it was.
        fp.SmoothIKTransition = c.smoothBefore;
        fp.BlockBodyPositioning = false;
        // Starting from the opposite of the expected value means a call that writes nothing fails
        // every case.
        fp.EnableDynamicBodyPlacing = !c.dynamic;
        tpc().IsGrounded = c.grounded;
        tpc().IsCrouched = c.crouched;
        tpc().IsRolling = c.rolling;
        tpc().IsDriving = c.driving;
        // Called directly with no tick in between, so the controller's update cannot overwrite the
        // states set by hand above.
        tpc().FootPlacementIKController();
        EXPECT_EQ(fp.SmoothIKTransition, c.smooth);
        EXPECT_EQ(fp.BlockBodyPositioning, c.block);
        EXPECT_EQ(fp.EnableDynamicBodyPlacing, c.dynamic);
    }
}

} // namespace lh::test
