#include "vehicle/Vehicle.h"

#include <cmath>

#include "character/ThirdPersonController.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "tests/support/SceneFixture.h"
#include "vehicle/MeshColliderCorrect.h"

namespace lh::test {

// A flat yard with the kit car and motorcycle on it, a wall, a patch of "Loop" ground and the
// character they can kill.
class VehicleYard : public SceneFixture {
  protected:
    void SetUp() override {
        SceneFixture::SetUp();
        loadFile(LONGHAUL_FIXTURES_DIR "/vehicle/Yard.json");
    }
    Vehicle& car() { return comp<Vehicle>("Car"); }
    Vehicle& bike() { return comp<Vehicle>("Bike"); }
    Rigidbody& body(const char* path) { return comp<Rigidbody>(path); }
    ThirdPersonController& player() { return comp<ThirdPersonController>("Player"); }
    void hold(const char* input, float v) { Input::current().setValue(input, v); }
    void key(const char* k, bool down) { Input::current().setKey(k, down); }
    // Puts a vehicle somewhere at rest, on its wheels unless turned.
    void place(const char* path, Vec3 at, Vec3 euler = {}) {
        SceneObject& o = obj(path);
        o.setPosition(at);
        o.setEulerAngles(euler);
        body(path).velocity = {};
        body(path).angularVelocity = {};
    }
    // Runs physics steps until `seconds` of scaled time passed.
    void steps(int n) {
        for (int i = 0; i < n; ++i)
            engine->tick(0.02f);
    }
};

namespace {

TEST_F(VehicleYard, WithNoDriverEveryWheelHoldsAQuarterBrakeAndInputChangesNothing) {
    for (const char* path : {"Car", "Bike"}) {
        SCOPED_TRACE(path);
        Vehicle& v = comp<Vehicle>(path);
        runFor(0.5);
        hold("Vertical", 1);
        hold("Horizontal", 1);
        runFor(0.5);
        EXPECT_FLOAT_EQ(v._vertical, 1) << "input is still read";
        for (const auto& w : v.WheelColliders) {
            EXPECT_FLOAT_EQ(w->brakeTorque, v.BreakForce * 0.25f);
            EXPECT_FLOAT_EQ(w->motorTorque, 0);
            EXPECT_FLOAT_EQ(w->steerAngle, 0);
        }
        EXPECT_LT(body(path).velocity.magnitude(), 0.05f) << "parked";
        hold("Vertical", 0);
        hold("Horizontal", 0);
    }
}

TEST_F(VehicleYard, SpeedAboveTheCapIsClampedEachStepWithItsDirection) {
    struct Case {
        Vec3 velocity;
        bool on;
    };
    for (Case c : {Case{{0, 0, 70}, true}, Case{{30, 0, -64}, false}, Case{{0, 0, 50}, true}}) {
        SCOPED_TRACE(testing::Message() << c.velocity.x << ", " << c.velocity.z);
        place("Car", {0, 0.4f, 0});
        steps(50);
        car().IsOn = c.on;
        body("Car").velocity = c.velocity;
        steps(1);
        Vec3 v = body("Car").velocity;
        float expected = std::min(c.velocity.magnitude(), car().MaxVelocity);
        EXPECT_NEAR(Vec3(v.x, 0, v.z).magnitude(), expected, 0.6f);
        EXPECT_GT(dot(v.normalized(), c.velocity.normalized()), 0.999f);
    }
}

TEST_F(VehicleYard, ACarLetsItsMotorGoAtZeroThrottleAndBrakesByFrictionOrTheBrakeKey) {
    runFor(0.5);
    car().IsOn = true;
    bike().IsOn = true;
    hold("Vertical", 0.5f); // counts twice through a centred stick: full throttle
    runFor(0.2);
    for (const auto& w : car().WheelColliders) {
        EXPECT_FLOAT_EQ(w->motorTorque, car().TorqueForce);
        EXPECT_FLOAT_EQ(w->brakeTorque, 0) << "full throttle releases the rolling resistance";
    }
    struct Case {
        const char* what;
        float vertical;
        const char* button; // a named input held, or none
        float carTorque, carBrake, bikeTorque, bikeBrake;
    };
    Vehicle& b = bike();
    for (Case c : {Case{"released", 0, nullptr, 0, 200, 0, 60},
                   Case{"brake button", 0, "Next", 0, 8000, 0, 2000},
                   Case{"jump held is full throttle", 0, "Jump", 2000, 0, 600, 0},
                   Case{"half reverse", -0.25f, nullptr, -1000, 100, -300, 30}}) {
        SCOPED_TRACE(c.what);
        hold("Vertical", c.vertical);
        if (c.button) hold(c.button, 1);
        runFor(0.1);
        for (const auto& w : car().WheelColliders) {
            EXPECT_FLOAT_EQ(w->motorTorque, c.carTorque);
            EXPECT_FLOAT_EQ(w->brakeTorque, c.carBrake);
        }
        for (const auto& w : b.WheelColliders) {
            EXPECT_FLOAT_EQ(w->motorTorque, c.bikeTorque) << "a motorcycle's torque follows";
            EXPECT_FLOAT_EQ(w->brakeTorque, c.bikeBrake);
        }
        if (c.button) hold(c.button, 0);
    }
    // The Space key brakes as well, read from the keyboard itself.
    key("Space", true);
    runFor(0.1);
    for (const auto& w : car().WheelColliders)
        EXPECT_FLOAT_EQ(w->brakeTorque, car().BreakForce);
    key("Space", false);
    hold("Vertical", 0);

    // Three seconds of full throttle, then the keys let go at once: it rolls to a stop.
    place("Car", {0, 0.5f, -60});
    runFor(0.5);
    hold("Vertical", 0.5f);
    runFor(3);
    float letGo = body("Car").velocity.magnitude();
    EXPECT_GT(letGo, 10);
    hold("Vertical", 0);
    double released = engine->time.time;
    while (body("Car").velocity.magnitude() > 0.1f && engine->time.time - released < 30)
        tick();
    EXPECT_LT(engine->time.time - released, 20) << "from " << letGo << " m/s";
}

TEST_F(VehicleYard, SteeringEasesToTheLockAndBackFourTimesAsFast) {
    runFor(0.5);
    car().IsOn = true;
    hold("Horizontal", 1);
    steps(1); // read in this frame's update, after its physics step
    steps(1);
    WheelCollider& fl = *car().WheelColliders[0];
    EXPECT_NEAR(fl.steerAngle, 45 * 5 * 0.02f, 1e-3f);
    EXPECT_FLOAT_EQ(car().WheelColliders[2]->steerAngle, 0) << "rear wheels never steer";
    steps(100);
    EXPECT_NEAR(fl.steerAngle, 45, 0.01f);
    // The visual wheel eases after each physics wheel in turn; the unsteered rear ones last.
    float turned = obj("Car/SteeringWheel").localEulerAngles().y;
    EXPECT_GT(turned, 5);
    EXPECT_LT(turned, 45);
    hold("Horizontal", 0);
    steps(2);
    EXPECT_NEAR(fl.steerAngle, 45 - 45 * 20 * 0.02f, 1e-3f);
}

TEST_F(VehicleYard, AnOverturnedCarIsRightedAndTheFlagClearsOnItsWheels) {
    struct Case {
        float roll;
        bool rights;
    };
    // Dropped on its roof it stays there unless righted; on a side or upright it falls back on
    // its wheels by itself and is never flagged.
    for (Case c : {Case{180, true}, Case{170, true}, Case{-165, true}, Case{30, false}}) {
        SCOPED_TRACE(c.roll);
        loadFile(LONGHAUL_FIXTURES_DIR "/vehicle/Yard.json");
        place("Car", {0, 2.0f, 0}, {0, 40, c.roll});
        steps(60);
        if (c.rights) {
            EXPECT_TRUE(car().IsOverturned);
        }
        float roll = 0;
        for (int i = 0; i < 60 * 30 && car().IsOverturned; ++i) {
            tick();
            roll = obj("Car").eulerAngles().z;
        }
        EXPECT_FALSE(car().IsOverturned);
        runFor(3);
        EXPECT_FALSE(car().IsOverturned);
        roll = obj("Car").eulerAngles().z;
        EXPECT_LT(std::fabs(roll > 180 ? roll - 360 : roll), 45);
        EXPECT_GT(obj("Car").up().y, 0.7f);
    }
}

TEST_F(VehicleYard, AHardForwardCrashKillsTheDriverAndReverseNever) {
    struct Case {
        const char* what;
        float speed; // along the car's forward, towards the wall either way
        bool kill, enabled;
        bool killed;
    };
    for (Case c :
         {Case{"forward 35", 35, true, true, true}, Case{"forward 25", 25, true, true, false},
          Case{"reverse 35", -35, true, true, false},
          Case{"forward 35, kill off", 35, false, true, false},
          Case{"forward 35, no driver", 35, true, false, false}}) {
        SCOPED_TRACE(c.what);
        player().Health = 100;
        float yaw = c.speed > 0 ? 0 : 180;
        place("Car", {-100, 0.4f, 40}, {0, yaw, 0});
        steps(25);
        car().KillPlayerWhenHitsTooHard = c.kill;
        car().IsOn = c.enabled;
        body("Car").velocity = {0, 0, std::fabs(c.speed)};
        steps(60);
        EXPECT_LT(obj("Car").position().z, 60) << "it hit the wall";
        EXPECT_EQ(player().Health == 0, c.killed);
    }
}

TEST_F(VehicleYard, AMotorcycleLeansOnlyWhenMovingAndNeverOnLoopGround) {
    Vehicle& b = bike();
    b.IsOn = true;
    hold("Vertical", 1);
    hold("Horizontal", 1);
    // Held on its stand: throttle and full lock, yet no speed and no lean.
    body("Bike").setKinematic(true);
    runFor(1);
    EXPECT_EQ(body("Bike").velocity, Vec3::zero());
    EXPECT_FLOAT_EQ(b.RotZ, 0);
    EXPECT_NEAR(obj("Bike/BodyPivot/Lean").localEulerAngles().z, 0, 1e-3f);

    struct Case {
        const char* ground;
        Vec3 at;
        bool leans;
    };
    for (Case c : {Case{"flat", {20, 0.1f, 0}, true}, Case{"Loop", {200, 0.2f, 0}, false}}) {
        SCOPED_TRACE(c.ground);
        body("Bike").setKinematic(true);
        place("Bike", c.at);
        body("Bike").setKinematic(false);
        body("Bike").velocity = {0, 0, 8};
        float most = 0;
        for (int i = 0; i < 30; ++i) {
            tick();
            most = std::min(most, b.RotZ);
            if (!c.leans && i > 1) { // once the ground probe has seen the new ground
                ASSERT_FLOAT_EQ(b.RotZ, 0) << "frame " << i;
            }
        }
        if (c.leans) {
            EXPECT_LT(most, -10) << "leans into a right turn";
        }
        EXPECT_EQ(b.ControllRotation, c.leans);
    }
}

// Ridden round a steady circle the motorcycle stays on its wheels: the lean holds whichever way
// it heads, not only while it points along the world's z.
TEST_F(VehicleYard, AMotorcycleRidesASteadyCircleWithoutFalling) {
    struct Case {
        float throttle, steer; // as held: a centred stick counts them twice
    };
    for (Case c : {Case{0.25f, -0.25f}, Case{0.5f, 0.5f}, Case{0.5f, -0.15f}}) {
        SCOPED_TRACE(testing::Message() << c.throttle << ", " << c.steer);
        place("Bike", {20, 0.1f, 0});
        Vehicle& b = bike();
        b.IsOn = true;
        hold("Vertical", c.throttle);
        runFor(1);
        hold("Horizontal", c.steer);
        float heading = obj("Bike").eulerAngles().y, turned = 0;
        for (int i = 0; i < 600; ++i) {
            tick();
            float roll = obj("Bike").eulerAngles().z;
            roll = roll > 180 ? roll - 360 : roll;
            ASSERT_LT(std::fabs(roll), 40) << "frame " << i;
            ASSERT_FALSE(b.IsOverturned) << "frame " << i;
            ASSERT_NEAR(obj("Bike").position().y, 0, 0.2f) << "frame " << i;
            float now = obj("Bike").eulerAngles().y, d = now - heading;
            turned += d > 180 ? d - 360 : d < -180 ? d + 360 : d;
            heading = now;
        }
        EXPECT_GT(std::fabs(turned), 180) << "round through every heading the lean must hold";
        EXPECT_TRUE(b.OnFloor);
        hold("Vertical", 0);
        hold("Horizontal", 0);
        b.IsOn = false;
    }
}

// A rider's ten seconds: a full-lock left circle, then a slalom at speed, then the motorcycle
// is parked and left standing.
TEST_F(VehicleYard, AMotorcycleRidesALeftCircleAndASlalomAndStandsWhenParked) {
    auto roll = [&] {
        float r = obj("Bike").eulerAngles().z;
        return std::fabs(r > 180 ? r - 360 : r);
    };
    struct Case {
        const char* ride;
        float steerEvery; // s between steering flips; 0: held one way
    };
    for (Case c : {Case{"left circle", 0}, Case{"slalom", 1.5f}}) {
        SCOPED_TRACE(c.ride);
        place("Bike", {20, 0.1f, 0});
        Vehicle& b = bike();
        b.IsOn = true;
        hold("Vertical", 0.5f);
        runFor(1);
        float worst = 0, fastest = 0;
        for (int i = 0; i < 600; ++i) {
            float t = float(i) / 60;
            bool left = c.steerEvery == 0 || int(t / c.steerEvery) % 2 == 0;
            hold("Horizontal", left ? -0.5f : 0.5f);
            tick();
            worst = std::max(worst, roll());
            fastest = std::max(fastest, body("Bike").velocity.magnitude());
            ASSERT_FALSE(b.IsOverturned) << "frame " << i;
        }
        EXPECT_LT(worst, 50);
        EXPECT_GT(fastest, 5) << "at speed";

        // Parked: the rider lets go and steps off.
        hold("Vertical", 0);
        hold("Horizontal", 0);
        b.IsOn = false;
        worst = 0;
        for (int i = 0; i < 300; ++i) {
            tick();
            if (i > 120) worst = std::max(worst, roll());
        }
        EXPECT_LT(worst, 10) << "it stands when parked";
    }
}

TEST_F(VehicleYard, TheCorrectionIsBuiltOnceAndFollowsTheBody) {
    tick();
    auto corrections = [&] {
        int n = 0;
        for (SceneObject* r : engine->roots())
            if (r->name == "[Mesh Collider Correct]" && !r->destroyed()) ++n;
        return n;
    };
    EXPECT_EQ(corrections(), 2) << "one for each vehicle, built at its first frame";
    car().GenerateMeshColliderCorrection();
    car().GenerateMeshColliderCorrection();
    EXPECT_EQ(corrections(), 2);

    SceneObject& copy = car().MeshColliderCorrect->object();
    EXPECT_EQ(copy.parent(), nullptr);
    EXPECT_EQ(copy.layer, Physics::nameToLayer("Vehicle Mesh Collider"));
    EXPECT_EQ(copy.getComponent<MeshColliderCorrect>()->Mesh.get(), &obj("Car/Body"));
    EXPECT_EQ(car().MeshColliderCorrect->shape, Collider::Shape::Mesh);
    EXPECT_FALSE(car().MeshColliderCorrect->convex);
    EXPECT_FALSE(car().MeshColliderCorrect->vertices.empty());

    car().IsOn = true;
    hold("Vertical", 1);
    runFor(1);
    EXPECT_GT(obj("Car").position().z, 1) << "it drove off";
    // Copied at the start of each physics step: at most one step behind.
    float step = body("Car").velocity.magnitude() * 0.02f + 1e-3f;
    EXPECT_LT(distance(copy.position(), obj("Car/Body").position()), step);
    EXPECT_LT(angleBetween(copy.rotation(), obj("Car/Body").rotation()), 0.5f);

    // A ray at the body hits the exact shape on its own layer.
    RaycastHit hit;
    Vec3 top = obj("Car/Body").position() + Vec3{0, 3, 0};
    EXPECT_TRUE(
        Physics::raycast(top, Vec3::down(), 5, Physics::mask({"Vehicle Mesh Collider"}), hit));
    EXPECT_NEAR(hit.point.y, obj("Car/Body").position().y + obj("Car/Body").localScale().y / 2,
                0.05f);
}

TEST_F(VehicleYard, WithoutAVisualBodyTheCorrectionIsRefusedWithOneMessage) {
    tick();
    Vehicle& v = car();
    v.MeshColliderCorrect = nullptr;
    v.VehicleMesh = nullptr;
    Log::clear();
    v.GenerateMeshColliderCorrection();
    EXPECT_FALSE(v.MeshColliderCorrect);
    ASSERT_EQ(Log::lines().size(), 1u);
    EXPECT_NE(Log::lines()[0].find("Mesh Collider Correct Generate: need a linked mesh"),
              std::string::npos);
}

TEST_F(VehicleYard, ADestroyedVehicleLeavesNothingFailing) {
    runFor(0.5);
    SceneObject& copy = car().MeshColliderCorrect->object();
    SceneObject& hole = engine->createObject("BulletHole", &copy);
    car().IsOn = true;
    engine->destroy(obj("Car"));
    engine->destroy(obj("Bike"));
    runFor(0.5);
    for (const FailureCount& f : engine->failures())
        ADD_FAILURE() << f.line;
    // The correction outlives its vehicle; a hit on it still hands over what it carries.
    EXPECT_FALSE(copy.destroyed());
    EXPECT_EQ(hole.parent(), &copy);
}

} // namespace
} // namespace lh::test
