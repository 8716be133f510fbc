/*
 * Drives the truck template through a physics scene and checks acceleration, steering, braking,
 * parking on a slope, engine sound, camera and recorded calls. driveScene builds the scene as JSON
 * text, Drive loads it and gives short access to the truck, its controller and its body, and the
 * tests then set inputs and step time. An input value stays held until it is changed, so throttle
 * and brake last across steps. The control scheme and the steering sensitivity are static and
 * outlive a Drive, so a test that changes them must see that they are put back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/input/Input.h"
#include "platform/physics/WheelCollider.h"
#include "platform/vehicle_package/DrivingCamera.h"
#include "platform/vehicle_package/DrivingControls.h"
#include "platform/vehicle_package/MinimapIcon.h"
#include "platform/vehicle_package/VehicleController.h"
#include "tests/platform/physics/scene/PhysicsScene.h"

namespace lh::test {
namespace {

// Turns km/h into m/s: 50 * kKmh is about 13.9.
constexpr float kKmh = 1 / 3.6f;

// The truck template on a 6 km floor, tilted by `slope` degrees (nose up for a heading of 0),
// with the on-screen controls and a chase camera.
std::string driveScene(float slope = 0, float heading = 0) {
    // Ground and truck are both children of the tilted Hill, so the truck stands square to the
    // slope at any heading. The ground box is 1 m thick and centred at -0.5, which puts its top at
    // 0, just under the truck's start at 0.1. The slope is negated because a positive turn about x
    // points the nose down.
    return R"({"objects": [
      {"name": "Hill", "rotation": [)" +
           std::to_string(-slope) + R"(, 0, 0], "children": [
        {"name": "Ground", "layer": "Terrain", "position": [0, -0.5, 0],
         "components": [{"type": "Collider", "size": [6000, 1, 6000]}]},
        {"template": "Truck6x6", "name": "Truck", "position": [0, 0.1, 0],
         "rotation": [0, )" +
           std::to_string(heading) + R"(, 0]}]},
      {"name": "Hud", "components": [{"type": "DrivingControls"}], "children": [
        {"name": "Accelerator", "components": [{"type": "DrivingButtons", "role": "Accelerator"}]},
        {"name": "Right", "components": [{"type": "DrivingButtons", "role": "Right"}]}]},
      {"name": "Camera", "components": [{"type": "DrivingCamera", "target": "Hill/Truck"}]}
    ]})";
}

class Drive {
  public:
    explicit Drive(float slope = 0, float heading = 0) : s(driveScene(slope, heading)) {}
    ~Drive() { DrivingControls::scheme = DrivingScheme::Buttons; } // game-wide: put back

    SceneObject& truck() { return s.obj("Hill/Truck"); }
    VehicleController& controller() { return s.get<VehicleController>("Hill/Truck"); }
    Rigidbody& body() { return s.get<Rigidbody>("Hill/Truck"); }
    float speed() { return controller().speed; }
    float heading() { return truck().eulerAngles().y; }
    void hold(const char* input, float v) { Input::current().setValue(input, v); }
    // Throttle until `kmh`, then keep roughly to it, steering as given.
    void cruise(float kmh, float seconds) {
        // Adding 0.5 before the cut to int rounds to the nearest step count: 6 s in steps of 0.02
        // s gives 300 even if the division lands slightly below it.
        for (int i = 0, n = int(seconds / kStep + 0.5f); i < n; ++i) {
            // A simple on/off governor: full throttle below the target and 0.2 at or above it, so
            // the speed hovers around the target. The last value stays held on return, and a
            // caller that wants to brake must release it.
            hold("Vertical", speed() < kmh * kKmh ? 1.0f : 0.2f);
            s.run(kStep);
        }
    }

    PhysicsScene s;
};

TEST(VehicleDriving, AcceleratesLikeALoadedTruckToAboutNinety) {
    Drive d;
    d.s.run(1); // settle on the springs
    d.controller().StartEngine();
    d.hold("Vertical", 1);
    float t50 = -1;
    // 3000 steps are 60 s. t50 keeps the first time at which 50 km/h is reached; if that never
    // happens it stays -1 and fails the lower bound.
    for (int i = 0; i < 3000; ++i) {
        d.s.run(kStep);
        if (t50 < 0 && d.speed() >= 50 * kKmh) t50 = float(i + 1) * kStep;
    }
    EXPECT_GE(t50, 7.0f);
    EXPECT_LE(t50, 13.0f);
    EXPECT_GT(d.controller().speedKmh(), 85.0f);
    EXPECT_LT(d.controller().speedKmh(), 92.0f);
    EXPECT_NEAR(d.truck().position().x, 0.0f, 0.5f) << "drives straight";
    for (auto* w : d.truck().getComponentsInChildren<WheelCollider>()) {
        EXPECT_TRUE(w->isGrounded);
        // The tyre model rides at the wheel's pose.
        EXPECT_EQ(w->visual->position(), w->pose.position);
    }
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // log.
    EXPECT_TRUE(Log::lines().empty()) << Log::lines().front();
}

TEST(VehicleDriving, SteersTheWayItIsTold) {
    // Positive steering turns right (the heading angle grows), from every source of input.
    struct Case {
        const char* what;
        float turn; // +1 right, -1 left
        void (*steer)(Drive&);
    } cases[] = {
        {"Horizontal right", 1, [](Drive& d) { d.hold("Horizontal", 1); }},
        {"Horizontal left", -1, [](Drive& d) { d.hold("Horizontal", -1); }},
        {"right button", 1, [](Drive& d) { d.s.engine->queuePointerDown(d.s.obj("Hud/Right")); }},
        {"steering wheel to the left", -1,
         [](Drive& d) {
             // ~Drive sets the scheme back to Buttons at the end of the loop body, so this choice
             // does not reach later tests.
             DrivingControls::setScheme(DrivingScheme::SteeringWheel);
             d.s.get<DrivingControls>("Hud").setWheelAngle(-450);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Drive d;
        d.controller().StartEngine();
        d.cruise(20, 6);
        float before = d.heading();
        c.steer(d);
        d.cruise(20, 3);
        // The turn is signed, and multiplying it by c.turn makes the right direction positive for
        // both sides: -80 * -1 = 80. The upper bound has to stay below 180, where a left and a
        // right turn can no longer be told apart from two headings.
        float turned = deltaAngle(before, d.heading());
        EXPECT_GT(turned * c.turn, 45.0f);
        EXPECT_LT(turned * c.turn, 150.0f);
    }
}

TEST(VehicleDriving, BrakesToAStopAndStaysThere) {
    Drive d;
    d.controller().StartEngine();
    d.cruise(50, 15);
    // An assertion, because a truck that never got up to speed would make the stopping time and
    // distance below meaningless.
    ASSERT_GT(d.speed(), 48 * kKmh);
    Vec3 start = d.truck().position();
    d.hold("Vertical", 0);
    d.hold("Brake", 1);
    float stopped = -1;
    // Looks for up to 8 s and ends at the first step slower than 0.05 m/s. If the truck never
    // stops, `stopped` stays -1 and fails the lower bound.
    for (int i = 0; i < 400 && stopped < 0; ++i) {
        d.s.run(kStep);
        if (std::fabs(d.speed()) < 0.05f) stopped = float(i + 1) * kStep;
    }
    EXPECT_GT(stopped, 2.0f) << "not like hitting a wall";
    EXPECT_LT(stopped, 5.0f);
    EXPECT_LT(distance(start, d.truck().position()), 40.0f);
    // The brake is let go before the rest position is watched, so the truck has to stay put with
    // no pedal pressed and the engine still running.
    d.hold("Brake", 0);
    Vec3 rest = d.truck().position();
    d.s.run(5);
    EXPECT_LT(distance(rest, d.truck().position()), 0.01f) << "no creep with the engine idling";
}

TEST(VehicleDriving, ParkedOnASlopeItDoesNotCreep) {
    struct Case {
        const char* what;
        float heading;
        bool engine;
        bool keptAwake; // the brakes alone hold it, not sleep
    } cases[] = {
        {"engine off, nose uphill", 0, false, false},
        {"engine off, nose downhill", 180, false, false},
        {"engine off, across the slope", 90, false, false},
        {"engine idling, nose downhill", 180, true, false},
        {"engine off, nose uphill, never asleep", 0, false, true},
        {"engine off, across the slope, never asleep", 90, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Drive d(10, c.heading);
        if (c.engine) d.controller().StartEngine();
        d.s.run(3); // settle on the springs
        Vec3 start = d.truck().position();
        for (int i = 0; i < 600; ++i) { // 12 s
            // Repeated before each step, since a single wake-up would let the resting body fall
            // asleep again during the 12 s.
            if (c.keptAwake) d.body().wakeUp();
            d.s.run(kStep);
        }
        for (auto* w : d.truck().getComponentsInChildren<WheelCollider>())
            EXPECT_TRUE(w->isGrounded);
        EXPECT_LT(distance(start, d.truck().position()), 0.01f);
        EXPECT_LT(std::fabs(d.speed()), 0.01f);
    }
}

TEST(VehicleDriving, NoDriveWithTheEngineOffTheControllerDisabledOrTheBodyKinematic) {
    struct Case {
        const char* what;
        void (*set)(Drive&);
    } cases[] = {
        {"engine never started", [](Drive&) {}},
        {"started, then stopped",
         [](Drive& d) {
             d.controller().StartEngine();
             d.controller().StopEngine();
         }},
        {"controller disabled",
         [](Drive& d) {
             d.controller().StartEngine();
             d.controller().setEnabled(false);
         }},
        {"body kinematic",
         [](Drive& d) {
             d.controller().StartEngine();
             d.body().setKinematic(true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Drive d;
        // Settling comes before the start point is taken, so sinking onto the springs does not
        // count against the 2 cm allowed.
        d.s.run(2);
        c.set(d);
        Vec3 start = d.truck().position();
        d.hold("Vertical", 1);
        // The axis and the on-screen pedal are both pressed, so neither source may get past the
        // condition under test.
        d.s.engine->queuePointerDown(d.s.obj("Hud/Accelerator"));
        d.s.run(3);
        EXPECT_LT(distance(start, d.truck().position()), 0.02f);
        // Standing still is not proof enough: a kinematic body would not move even with torque on
        // its wheels, so the torque itself must be zero.
        for (auto* w : d.truck().getComponentsInChildren<WheelCollider>())
            EXPECT_EQ(w->motorTorque, 0.0f);
    }
}

TEST(VehicleDriving, TheKeyboardAndTheOnScreenPedalDriveIt) {
    struct Case {
        const char* what;
        void (*press)(Drive&);
    } cases[] = {
        {"W key", [](Drive&) { Input::current().setKey("W", true); }},
        {"up arrow", [](Drive&) { Input::current().setKey("UpArrow", true); }},
        {"accelerator button",
         [](Drive& d) { d.s.engine->queuePointerDown(d.s.obj("Hud/Accelerator")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Drive d;
        d.controller().StartEngine();
        c.press(d);
        d.s.run(3);
        EXPECT_GT(d.speed(), 3.0f);
        EXPECT_GT(d.truck().position().z, 3.0f) << "forward is +z";
    }
}

// The engine is heard while it runs, its pitch rising with the speed; the player's steering
// sensitivity sets how fast the wheels turn.
TEST(VehicleDriving, TheEnginesSoundFollowsItsSpeedAndTheSteeringItsSensitivity) {
    Drive d;
    AudioSource& sound = d.s.get<AudioSource>("Hill/Truck/EngineSound");
    // Collects, in order, the recorded audio calls of the engine's own source; sounds from other
    // objects are left out.
    auto heard = [&] {
        std::vector<std::string> calls;
        for (auto& c : d.s.engine->services.calls())
            if (c.service == "audio" && c.detail == "Hill/Truck/EngineSound")
                calls.push_back(c.call);
        return calls;
    };
    d.s.run(1);
    EXPECT_FALSE(sound.isPlaying) << "silent with the engine off";
    d.controller().StartEngine();
    d.s.run(kStep * 2);
    EXPECT_TRUE(sound.isPlaying);
    EXPECT_NEAR(sound.pitch, 0.7f, 0.01f) << "idling";
    d.hold("Vertical", 1);
    d.s.run(8);
    // `half` is the share of top speed reached. The pitch is expected to grow linearly from 0.7 at
    // rest: a share of 0.5 gives 0.7 + 0.9 * 0.5 = 1.15. The share must exceed 0.3 so that the
    // pitch is clearly apart from idling.
    float half = d.controller().speed / d.controller().settings.topSpeed;
    EXPECT_GT(half, 0.3f);
    EXPECT_NEAR(sound.pitch, 0.7f + 0.9f * half, 0.02f) << "rises with the speed";
    d.hold("Vertical", 0);
    d.controller().StopEngine();
    d.s.run(kStep * 2);
    EXPECT_FALSE(sound.isPlaying);
    // One play and one stop in total: the pitch changes during the drive without the sound being
    // started again.
    EXPECT_EQ(heard(), (std::vector<std::string>{"play", "stop"}));

    // Measures the steer angle 0.1 s after the input, while it still depends on how fast the
    // wheels turn, so half the sensitivity should give half the angle. The sensitivity goes back
    // to 1 before returning, because the static value would otherwise carry over into later tests.
    auto steerAfter = [&](float sensitivity) {
        Drive t;
        VehicleController::steeringSensitivity = sensitivity;
        t.s.run(1);
        t.hold("Horizontal", 1);
        t.s.run(0.1f);
        VehicleController::steeringSensitivity = 1;
        return t.s.get<WheelCollider>("Hill/Truck/WheelFL").steerAngle;
    };
    float normal = steerAfter(1);
    EXPECT_GT(normal, 1.0f);
    EXPECT_NEAR(steerAfter(0.5f), normal * 0.5f, 0.05f * normal);
}

TEST(VehicleDriving, PackageCallsAreRecordedAndTheCameraSitsBehind) {
    Drive d;
    auto& cam = d.s.get<DrivingCamera>("Camera");
    d.controller().StartEngine();
    DrivingControls::setScheme(DrivingScheme::SteeringWheel);
    DrivingControls::setScheme(DrivingScheme::Buttons);
    cam.setDistance(10);
    cam.setHeight(4);
    cam.setAutoFocus(false);
    cam.setPitch(20);
    d.s.get<MinimapIcon>("Hill/Truck").show(false);
    d.controller().StopEngine();
    std::vector<std::string> calls;
    // The scene has not been stepped since the calls were made, so the entries come from the calls
    // themselves and must keep their order.
    for (auto& c : d.s.engine->services.calls())
        if (c.service == "vehicle") calls.push_back(c.call + " " + c.detail);
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "StartEngine Hill/Truck", "setScheme SteeringWheel", "setScheme Buttons",
                         "camera.distance 10", "camera.height 4", "camera.autoFocus false",
                         "camera.pitch 20", "minimap.hide Hill/Truck", "StopEngine Hill/Truck"}));
    EXPECT_FALSE(d.s.get<MinimapIcon>("Hill/Truck").enabled());

    d.s.run(kStep);
    // The distance runs back along the truck's own forward, while the height is added along world
    // up. For a level truck at the origin with heading 0 this is (0, 4, -10).
    Vec3 want = d.truck().position() - d.truck().forward() * 10 + Vec3{0, 4, 0};
    EXPECT_LT(distance(d.s.obj("Camera").position(), want), 1e-3f);
    EXPECT_NEAR(d.s.obj("Camera").eulerAngles().x, 20.0f, 0.01f) << "pitched down";
    // With auto focus on, aiming replaces the pitch set earlier: from 10 m behind and 4 m up the
    // camera looks down by about 21.8 degrees instead of 20, a difference well above the
    // tolerance.
    cam.setAutoFocus(true);
    d.s.run(kStep);
    Vec3 look = (d.truck().position() - d.s.obj("Camera").position()).normalized();
    EXPECT_LT(distance(d.s.obj("Camera").forward(), look), 1e-3f) << "aims at the truck";
}

} // namespace
} // namespace lh::test
