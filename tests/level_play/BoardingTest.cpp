/*
 * Checks how the player gets into and out of a vehicle in the small Yard scene. The tests move the
 * driver into a trigger zone by hand, press the real canvas buttons, and compare visibility,
 * parenting and physics state before and after the dark cover. Each test opens a level and first
 * runs past the intro, because the walking controls appear only when it ends. After that the order
 * is fixed: zone, enter button, cover, then engine start.
 */
#include "level_play/GameplayScene.h"
#include "level_play/Truck_Collision.h"
#include "platform/render/Camera.h"
#include "platform/ui/EventSystem.h"
#include "platform/vehicle_package/MinimapIcon.h"

namespace lh::test {
namespace {

class Boarding : public GameplayScene {
  protected:
    // Index i holds the state of Arrow i, so one vector comparison covers all ten and a failure
    // prints which differ.
    std::vector<bool> arrows() {
        std::vector<bool> v;
        for (int i = 0; i < 10; ++i)
            v.push_back(shown("DirectionArrows/Arrow" + std::to_string(i)));
        return v;
    }
};

TEST_F(Boarding, EnterButtonOnlyInABoardingZone) {
    open(2);
    runUntil(16);
    moveTo("Driver", "Yard/Parking1"); // a trigger with another tag
    // Long enough for physics to report the trigger, so the button's absence is due to the zone
    // and not to checking too early.
    runFor(0.2);
    EXPECT_FALSE(shown("Canvas/EnterButton"));
    moveTo("Driver", "Truck/EnterZone");
    tick();
    EXPECT_FALSE(shown("Canvas/EnterButton")) << "shown a frame after the entry";
    runFor(0.1);
    EXPECT_TRUE(shown("Canvas/EnterButton"));
    obj("Driver").setPosition(obj("Truck").position() + Vec3{-12, 1, 0});
    runFor(0.2);
    EXPECT_FALSE(shown("Canvas/EnterButton")) << "hidden on leaving the zone";
}

TEST_F(Boarding, BoardLeaveAndBoardAgain) {
    // Any level but 3 would do: level 3 switches off the exit button this test presses.
    open(6);
    runUntil(16);
    moveTo("Driver", "Truck/EnterZone");
    runFor(0.2);
    click("Canvas/EnterButton");
    // Behind the cover.
    EXPECT_FALSE(registry().Driver);
    EXPECT_FALSE(shown("Canvas/EnterButton"));
    EXPECT_FALSE(shown("Truck/EnterZone"));
    EXPECT_FALSE(shown("DriverCanvas/OnFootControls"));
    EXPECT_FALSE(comp<EventSystem>("DriverCanvas").enabled());
    EXPECT_TRUE(shown("MainDriveCanvas"));
    EXPECT_TRUE(shown("Canvas/DarkScreen"));
    // Outlasts the cover of about two seconds; the checks above hold from the click itself, those
    // below once it lifts.
    runFor(2.1);
    EXPECT_FALSE(shown("Canvas/DarkScreen"));
    EXPECT_FALSE(shown("Driver"));
    EXPECT_TRUE(comp<MinimapIcon>("Truck").enabled());
    EXPECT_TRUE(controller("Truck").enabled());
    EXPECT_EQ(obj("Driver").parent(), &obj("Truck"));
    EXPECT_EQ(obj("MapCube").parent(), &obj("Targets/Target6")) << "level 6's first target";
    EXPECT_TRUE(shown("Canvas/StartButton"));
    EXPECT_TRUE(shown("Truck/CabDriver"));
    EXPECT_EQ(arrows(), std::vector<bool>(10, true));
    EXPECT_FALSE(controller("Truck").engineRunning) << "the engine waits for its button";

    click("Canvas/StartButton");
    EXPECT_TRUE(controller("Truck").engineRunning);
    click("MainDriveCanvas/ControlsButtons/ExitButton");
    EXPECT_TRUE(registry().Driver);
    EXPECT_FALSE(controller("Truck").engineRunning);
    EXPECT_TRUE(comp<EventSystem>("DriverCanvas").enabled());
    runFor(2.1);
    EXPECT_TRUE(body("Truck").isKinematic) << "the parked truck is held";
    EXPECT_TRUE(shown("Truck/EnterZone"));
    EXPECT_TRUE(shown("DriverCanvas/OnFootControls"));
    EXPECT_FALSE(shown("MainDriveCanvas"));
    EXPECT_TRUE(shown("CameraRig"));
    EXPECT_FALSE(comp<Camera>("DriveCam").enabled());
    EXPECT_TRUE(shown("Driver"));
    EXPECT_EQ(obj("Driver").position(), obj("Truck/DriverPos").position());
    // On foot the marker sits on the vehicle to board, and aboard it moves to the level's target.
    EXPECT_EQ(obj("MapCube").parent(), &obj("Truck"));
    EXPECT_FALSE(comp<MinimapIcon>("Truck").enabled());
    EXPECT_FALSE(shown("Truck/CabDriver"));
    std::vector<bool> afterLeave(10, false);
    afterLeave[4] = true; // the fifth arrow is never hidden
    EXPECT_EQ(arrows(), afterLeave);

    moveTo("Driver", "Truck/EnterZone");
    runFor(0.2);
    click("Canvas/EnterButton");
    runFor(2.1);
    EXPECT_EQ(arrows(), std::vector<bool>(10, true));
    click("Canvas/StartButton");
    // A kinematic body ignores forces, so the hold set on leaving must be gone before the truck
    // can drive again.
    EXPECT_FALSE(body("Truck").isKinematic);
}

TEST_F(Boarding, LevelThreeFirstBoardingTakesTheFirstCar) {
    open(3);
    runUntil(16);
    moveTo("Driver", "Car1/EnterZone");
    runFor(0.2);
    click("Canvas/EnterButton");
    runFor(2.1);
    EXPECT_EQ(obj("Driver").parent(), &obj("Car1"));
    EXPECT_EQ(obj("MapCube").parent(), &obj("Targets/Target2"));
    // Fails only if the truck is both enabled and shown.
    EXPECT_FALSE(controller("Truck").enabled() && shown("Truck")) << "the truck is not touched";
    // A later boarding (after the first engine start) changes neither.
    click("Canvas/StartButton");
    // Called directly, as the driver is already aboard and not walking into a zone.
    manager().Enter_Driver();
    runFor(2.1);
    EXPECT_EQ(obj("Driver").parent(), &obj("Car1"));
    EXPECT_EQ(obj("MapCube").parent(), &obj("Targets/Target2"));
}

} // namespace
} // namespace lh::test
