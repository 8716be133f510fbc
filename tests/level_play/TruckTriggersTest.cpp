/*
 * Moves vehicles into the bay and delivery triggers of a small test yard and checks the timed
 * sequences that follow. Entering a bay holds the truck, swaps cameras and controls, loads cargo
 * or a car, and then releases the vehicle with the map marker on its next target. Entering the
 * delivery point holds it again and ends in the pay and the complete panel. Most waits come in
 * pairs, one ending just before an event and one just after, so both an early and a late event
 * fail.
 */
#include "level_play/GameplayScene.h"
#include "level_play/Truck_Collision.h"
#include "platform/animation/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/vehicle_package/DrivingCamera.h"

namespace lh::test {
namespace {

class TruckTriggers : public GameplayScene {
  protected:
    const std::string area = "Yard"; // the level area every level number selects
    // Returns the first box-shaped collider on the object and skips colliders of other shapes. It
    // throws if there is none, so a wrong path does not pass for a disabled trigger.
    Collider& box(const std::string& path) {
        for (auto& c : obj(path).components())
            if (auto* col = dynamic_cast<Collider*>(c.get());
                col && col->shape == Collider::Shape::Box)
                return *col;
        throw std::runtime_error("no box collider on " + path);
    }
    int coins() { return Settings::get(progress::Coin); }
};

TEST_F(TruckTriggers, StartRoutineHoldsTheTruckAndSetsTheCamera) {
    // The truck must be free 0.2 s before heldBy and held at heldBy. For level 1 that places the
    // hold between 0.9 and 1.1 s.
    struct Case {
        int level;
        double heldBy;
        float distance;
        bool trailer2, trailer4;
    } cases[] = {
        {1, 1.1, 12, false, false}, {2, 2.1, 10.76f, true, false}, {4, 2.1, 10.76f, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        open(c.level);
        runUntil(c.heldBy - 0.2);
        EXPECT_FALSE(body("Truck").isKinematic);
        runUntil(c.heldBy);
        EXPECT_TRUE(body("Truck").isKinematic);
        EXPECT_FALSE(controller("Truck").engineRunning);
        EXPECT_FLOAT_EQ(comp<DrivingCamera>("DriveCam").distance, c.distance);
        EXPECT_EQ(shown("Trailers/TrailerLevel2"), c.trailer2);
        EXPECT_EQ(shown("Trailers/TrailerLevel4"), c.trailer4);
    }
}

TEST_F(TruckTriggers, FullLevelOneRun) {
    open(1);
    boardAndStart();
    moveTo("Truck", area + "/Parking1");
    // Moving the truck only places it; the trigger needs the following ticks to notice the overlap
    // and start the parking.
    tick(2);
    EXPECT_TRUE(body("Truck").isKinematic) << "parked";
    EXPECT_FALSE(box(area + "/Parking1").enabled()) << "a bay fires once";
    EXPECT_TRUE(shown(area + "/Parking1/ParkingLights"));
    EXPECT_FALSE(shown("MainDriveCanvas/ControlsButtons"));
    EXPECT_FALSE(comp<Camera>("DriveCam").enabled());
    EXPECT_FALSE(comp<DrivingCamera>("DriveCam").autoFocus);
    Vec3 pose = obj(area + "/Parking1/ParkPose").position();
    EXPECT_NEAR(obj("Truck").position().z, pose.z, 0.05f);
    // Still held after 11.8 s and free after 12.1 s, which brackets the 12 s hold.
    runFor(11.8);
    EXPECT_TRUE(body("Truck").isKinematic);
    runFor(0.3);
    EXPECT_FALSE(body("Truck").isKinematic) << "released after 12 s";
    EXPECT_TRUE(shown("MainDriveCanvas/ControlsButtons"));
    EXPECT_TRUE(comp<Camera>("DriveCam").enabled());
    EXPECT_FLOAT_EQ(comp<DrivingCamera>("DriveCam").distance, 11.5f);
    EXPECT_EQ(obj("MapCube").parent(), &obj(area + "/Delivery"))
        << "no cargo: the marker moves on to the delivery point";
    EXPECT_EQ(obj("MapCube").localPosition(), Vec3::zero());

    moveTo("Truck", area + "/Delivery");
    tick(2);
    EXPECT_TRUE(body("Truck").isKinematic);
    EXPECT_TRUE(shown("EffectsFinish"));
    runFor(11.8);
    EXPECT_FALSE(shown("Canvas/CompleteUI"));
    runFor(0.3);
    EXPECT_TRUE(shown("Canvas/CompleteUI"));
    EXPECT_FALSE(shown("EffectsFinish"));
    EXPECT_EQ(coins(), 200);
    EXPECT_EQ(Settings::get(progress::levels), 2);
    // Longer than the whole 12 s finish, so a second completion would have time to run and bring
    // the coins to 400.
    runFor(15);
    EXPECT_EQ(coins(), 200) << "completed exactly once";
}

TEST_F(TruckTriggers, LevelEightLoadsItsCargoBehindTheCover) {
    open(8);
    boardAndStart();
    moveTo("Truck", area + "/Parking1");
    // The 12 s loading has just ended, but a level with cargo adds a dark screen of about 2 s. The
    // cargo appears at its start, and the release and the new marker target come by its end.
    runFor(12.1);
    EXPECT_TRUE(shown("Trailers/CargoGroup/Cargo5"));
    EXPECT_FALSE(obj("Trailers/CargoGroup/Cargo6").activeSelf());
    EXPECT_TRUE(shown("Canvas/DarkScreen"));
    EXPECT_TRUE(body("Truck").isKinematic) << "still held behind the cover";
    runFor(2.0);
    EXPECT_FALSE(shown("Canvas/DarkScreen"));
    EXPECT_TRUE(shown("Targets/Cargo11"));
    EXPECT_EQ(obj("MapCube").parent(), &obj("Targets/Cargo11"));
    EXPECT_EQ(obj("MapCube").localPosition(), Vec3::zero());
    EXPECT_FALSE(body("Truck").isKinematic);
}

TEST_F(TruckTriggers, LevelThreeLoadsTheCarAndFinishesAfterEightSeconds) {
    open(3);
    boardAndStart("Car1");
    moveTo("Car1", area + "/Parking1");
    tick(2);
    EXPECT_EQ(comp<Animator>("Intro/Shot1").state, "Car_Transport_Ani1_UP");
    EXPECT_TRUE(shown("Intro/Shot1/TransporterCar"));
    EXPECT_TRUE(shown(area + "/Parking1/BaySign"));
    // The first car is moved high above the scene while the animated transporter car plays the
    // loading, and it is deactivated only afterwards.
    EXPECT_GT(obj("Car1").position().y, 100) << "the loaded car is out of sight";
    runFor(12.1);
    EXPECT_FALSE(shown("Car1"));
    EXPECT_TRUE(shown("Car2"));
    EXPECT_FALSE(controller("Car2").engineRunning);
    EXPECT_EQ(obj("Driver").parent(), &obj("Car2"));
    EXPECT_TRUE(shown("Driver"));
    EXPECT_EQ(obj("MapCube").parent(), &obj("Car2"));
    EXPECT_TRUE(shown("DriverCanvas/OnFootControls"));
    EXPECT_TRUE(shown(area + "/Parking1/ParkPose"));

    // The second car: board, start, deliver.
    moveTo("Driver", "Car2/EnterZone");
    runFor(0.2);
    click("Canvas/EnterButton");
    runFor(2.2);
    click("Canvas/StartButton");
    EXPECT_TRUE(controller("Car2").engineRunning);
    // Gives the camera a frame to move to the second car before the distance is measured.
    tick();
    EXPECT_LT(distance(obj("DriveCam").position(), obj("Car2").position()), 20)
        << "the driving view follows the car now in play";
    moveTo("Car2", area + "/Delivery");
    tick(2);
    // 7.8 s and then 8.1 s bracket the 8 s finish of this level, which is shorter than the 12 s of
    // level 1.
    runFor(7.8);
    EXPECT_FALSE(shown("Canvas/CompleteUI"));
    runFor(0.3);
    EXPECT_TRUE(shown("Canvas/CompleteUI")) << "level 3 finishes after 8 s";
    EXPECT_EQ(coins(), 200);
    EXPECT_EQ(Settings::get(progress::levels), 4);
}

TEST_F(TruckTriggers, PropHitDuringTheParkIsFreedWithoutTouchingThePark) {
    open(2);
    boardAndStart();
    moveTo("Truck", area + "/Parking1");
    // Three seconds into the 12 s hold, so the crash falls in the middle of the parking.
    runFor(3);
    std::string crate = area + "/Crate1";
    size_t plays = calls("audio", "play");
    // The prop is dropped onto the parked truck.
    obj(crate).setPosition(obj("Truck").position() + Vec3{0, 1.5f, 0});
    runFor(0.2);
    EXPECT_EQ(calls("audio", "play"), plays + 1) << "the crash sound";
    // The hit prop loses its box collider and its body stops being kinematic, so it can fall away
    // without hitting again through that box.
    EXPECT_FALSE(box(crate).enabled());
    EXPECT_FALSE(body(crate).isKinematic);
    EXPECT_TRUE(body("Truck").isKinematic) << "the park goes on";
    // 3 + 0.2 + 9.2 = 12.4 s since parking. Had the crash restarted the hold, the truck would
    // still be held until about 15 s.
    runFor(9.2);
    EXPECT_FALSE(body("Truck").isKinematic) << "released on time";
}

TEST_F(TruckTriggers, LevelOutsideTheTenHoldsTheTruckForGood) {
    open(11);
    runUntil(16);
    moveTo("Driver", "Truck/EnterZone");
    runFor(0.2);
    click("Canvas/EnterButton");
    runFor(2.2);
    click("Canvas/StartButton");
    moveTo("Truck", "Yard/Delivery");
    // The yard is switched on by hand with the truck already at the delivery point, so its trigger
    // can act on the truck.
    obj("Yard").setActive(true);
    runFor(0.2);
    EXPECT_TRUE(body("Truck").isKinematic);
    // Outlasts the 12 s hold and the 14 s of a level with cargo, so a release or completion on
    // either schedule would show.
    runFor(20);
    EXPECT_TRUE(body("Truck").isKinematic);
    EXPECT_FALSE(shown("Canvas/CompleteUI"));
    EXPECT_EQ(coins(), 0);
}

} // namespace
} // namespace lh::test
