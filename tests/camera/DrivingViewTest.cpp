/*
 * Puts the character into a car or a motorcycle and checks the rig's driving view: the timed swing
 * back behind the vehicle, the distance for each kind, and the return to the on-foot view when the
 * vehicle is destroyed. The fixture runs one frame on foot, then drive() writes the character's
 * fields directly, so the view is tested without any boarding.
 */
#include "camera/CamPivotController.h"
#include "character/ThirdPersonController.h"
#include "platform/input/Input.h"
#include "tests/support/SceneFixture.h"
#include "vehicle/Vehicle.h"

namespace lh::test {
namespace {

// The character sitting in a kit car or motorcycle that faces +x, the camera rig behind it.
class DrivingView : public SceneFixture {
  protected:
    void SetUp() override {
        SceneFixture::SetUp();
        loadFile(LONGHAUL_FIXTURES_DIR "/camera/Drive.json");
        tick();
    }
    CamPivotController& pivot() { return comp<CamPivotController>("Rig"); }
    void drive(const char* vehicle) {
        auto& pl = comp<ThirdPersonController>("Player");
        pl.IsDriving = true;
        pl.VehicleInArea = &comp<Vehicle>(vehicle);
    }
    void hold(const char* axis, float v) { Input::current().setValue(axis, v); }
};

TEST_F(DrivingView, SwingsBackBehindTheVehicleThreeSecondsAfterTheLastInput) {
    drive("Car");
    ASSERT_FLOAT_EQ(pivot().rotY, 0) << "started behind the character";
    // 2.9 s and then 0.2 s more lie on either side of the three-second mark.
    runFor(2.9);
    EXPECT_FALSE(pivot().VehicleCameraAutoRotation);
    EXPECT_NEAR(pivot().rotY, 0, 1e-3f);
    runFor(0.2);
    EXPECT_TRUE(pivot().VehicleCameraAutoRotation);
    EXPECT_FLOAT_EQ(pivot().CurrentTimeToAutoRotation, 0);
    // At rate 2 about three seconds shrink the 90 degrees left by roughly e^-6, to about 0.2,
    // inside the tolerance of 0.5.
    runFor(3);
    EXPECT_NEAR(pivot().rotY, 90, 0.5f) << "yaw at rate 2";

    // Any input stops the swing and restarts the count.
    hold("Mouse X", 0.2f);
    tick();
    EXPECT_FALSE(pivot().VehicleCameraAutoRotation);
    EXPECT_NEAR(pivot().CurrentTimeToAutoRotation, 1 / 60.0f, 1e-4f);
    hold("Mouse X", 0);
    float yaw = pivot().rotY;
    runFor(2.5);
    EXPECT_FLOAT_EQ(pivot().rotY, yaw);
    EXPECT_FALSE(pivot().VehicleCameraAutoRotation);
}

TEST_F(DrivingView, TheSwingTakesTheShorterArcHoweverFarTheYawHasTurned) {
    drive("Car");
    hold("Mouse X", 1);
    runFor(1.55); // about 775 degrees of turning
    hold("Mouse X", 0);
    float start = pivot().rotY;
    runFor(9);
    // Whole turns are left out here: from about 775 the nearest yaw behind the car is 810, which
    // is 90 plus two turns and only 35 degrees away.
    float d = deltaAngle(pivot().rotY, 90);
    EXPECT_NEAR(d, 0, 0.5f);
    EXPECT_LT(std::fabs(pivot().rotY - start), 180) << "never the long way round";
}

TEST_F(DrivingView, SitsFartherBehindACarThanAMotorcycle) {
    struct Case {
        const char* vehicle;
        float distance;
    };
    for (Case c : {Case{"Car", 7}, Case{"Bike", 5}}) {
        SCOPED_TRACE(c.vehicle);
        drive(c.vehicle);
        runFor(1);
        Vec3 local = obj("Rig").inverseTransformPoint(obj("Rig/Camera").position());
        EXPECT_LT(distance(local, Vec3{0, pivot().Y_adjustDriving, -c.distance}), 1e-3f);
        // The pivot rides above and ahead of the vehicle.
        SceneObject& v = obj(c.vehicle);
        Vec3 target = v.position() + Vec3::up() * pivot().Y_adjustDriving + v.forward();
        EXPECT_LT(distance(obj("Rig").position(), target), 0.05f);
    }
}

TEST_F(DrivingView, AVehicleDestroyedUnderTheDriverLeavesTheOnFootView) {
    drive("Car");
    runFor(1);
    // Nothing in the test clears IsDriving or VehicleInArea, so the rig meets a driver whose
    // vehicle is gone.
    engine->destroy(obj("Car"));
    runFor(1);
    for (const FailureCount& f : engine->failures())
        ADD_FAILURE() << f.line;
    Vec3 local = obj("Rig").inverseTransformPoint(obj("Rig/Camera").position());
    EXPECT_LT(distance(local, Vec3{0.6f, 0.45f, -3}), 0.05f);
}

} // namespace
} // namespace lh::test
