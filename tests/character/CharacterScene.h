#pragma once

#include "character/ThirdPersonController.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "tests/support/SceneFixture.h"

namespace lh::test {

// The kit playground with its character, driven by the named inputs a player's devices write.
// Lanes of the playground (the character walks along +z, the camera looks along +z):
//   x = 0: open ground, a wall whose face is at z = 8; x = 8, 14, 20: a platform 2 m high from
//   z = 2 to 8, then a ramp of 30, 45, 50 degrees down to the ground; x = -8, -14, -20: kerbs
//   0.04, 0.3 and 0.6 high from z = 5 to 11; x = 26: a 0.1 m wall whose face is at z = 8;
//   x = -27: stairs of 0.15 m steps on 0.3 m treads from z = 4, a landing 0.9 high from 5.5.
//   A "DeadZone" trigger at (-4, 0, -8), a "RagdollZone" at (2.5, 0, -8).
class CharacterScene : public SceneFixture {
  protected:
    void SetUp() override {
        SceneFixture::SetUp();
        load("Kit_Playground");
    }

  public:                                  // for the tables of cases
    static constexpr float kRadius = 0.3f; // the character's capsule
    using SceneFixture::load;
    using SceneFixture::runFor;
    using SceneFixture::tick;
    // Before the first frame, or as a teleport later.
    void place(Vec3 p) { obj("Character").setPosition(p); }
    SceneObject& body() { return obj("Character"); }
    ThirdPersonController& tpc() { return comp<ThirdPersonController>("Character"); }
    Rigidbody& rb() { return comp<Rigidbody>("Character"); }
    Input& input() { return *engine->servers().input; }
    void hold(const char* name, float value = 1) { input().setValue(name, value); }
    void release(const char* name) { input().setValue(name, 0); }
    // Down and up within one frame.
    void tap(const char* name) {
        hold(name);
        release(name);
        tick();
    }
    // Held for one frame, released in the next.
    void press(const char* name) {
        hold(name);
        tick();
        release(name);
        tick();
    }
    float yaw() {
        float y = body().eulerAngles().y;
        return y > 180 ? y - 360 : y;
    }
    // Ground height of the playground's ramp of `degrees` at depth z (from its top at z = 8).
    static float rampHeight(float degrees, float z) {
        return 2 - (z - 8) * std::tan(degrees * kDeg2Rad);
    }
};

} // namespace lh::test
