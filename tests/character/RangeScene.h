#pragma once

#include <string>
#include <string_view>

#include "camera/CamPivotController.h"
#include "character/ThirdPersonController.h"
#include "character/Weapon.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "tests/support/SceneFixture.h"

namespace lh::test {

// The character with its four weapons (0 pistol, 1 rifle, 2 shotgun, 3 sniper rifle) on open
// ground, a backstop 30 m ahead, pick-up copies and ammunition boxes off to the sides.
class Range : public SceneFixture {
  protected:
    void SetUp() override {
        SceneFixture::SetUp();
        loadFile(LONGHAUL_FIXTURES_DIR "/character/Range.json");
    }
    ThirdPersonController& tpc() { return comp<ThirdPersonController>("Character"); }
    CamPivotController& pivot() { return comp<CamPivotController>("CameraRig"); }
    SceneObject& camera() { return pivot().mCamera->object(); }
    Weapon& weapon(int i) { return *tpc().Weapons.at(size_t(i)); }
    Input& input() { return *engine->servers().input; }
    void hold(const char* name, float v = 1) { input().setValue(name, v); }
    void release(const char* name) { input().setValue(name, 0); }
    void press(const char* name) {
        hold(name);
        tick();
        release(name);
        tick();
    }
    // Selects weapon i by the next-weapon button and waits until the hands are on it.
    void arm(int i) {
        weapon(i).Unlocked = true;
        for (int guard = 0; tpc().WeaponID != i && guard < 8; ++guard)
            press("Next");
        ASSERT_EQ(tpc().WeaponID, i);
        runFor(0.6);
        ASSERT_GT(tpc().WeightIK, 0.7f);
    }
    int count(std::string_view name) {
        int n = 0;
        for (SceneObject* o : engine->roots())
            if (o->name == name && !o->destroyed()) ++n;
        return n;
    }
    int tagged(std::string_view tag) { return int(engine->findAllWithTag(tag).size()); }
    // One-shots of the clip a player has heard so far.
    int heard(std::string_view clip) {
        int n = 0;
        for (const auto& c : engine->services.calls())
            if (c.service == "audio" && c.call == "playOneShot" &&
                c.detail.find(clip) != std::string::npos)
                ++n;
        return n;
    }
    bool logged(std::string_view text) {
        for (const std::string& l : Log::lines())
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
};

} // namespace lh::test
