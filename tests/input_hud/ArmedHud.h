#pragma once

#include <string>

#include "character/ThirdPersonController.h"
#include "character/Weapon.h"
#include "input_hud/GameManagerAndUI.h"
#include "platform/input/Input.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tests/support/SceneFixture.h"

namespace lh::test {

// The kit's HUD over a player whose hooks stay off, with a rifle the test arms it with, and two
// message zones beside a small kinematic body tagged as the player.
class ArmedHud : public SceneFixture {
  protected:
    void SetUp() override {
        SceneFixture::SetUp();
        reload();
    }
    // A fresh scene on a fresh store, for each case of a table.
    void reload() {
        engine.reset();
        scoped.reset();
        scoped = std::make_unique<ScopedStore>();
        Log::clear();
        loadFile(std::string(LONGHAUL_FIXTURES_DIR) + "/input_hud/Armed.json");
    }
    ThirdPersonController& player() { return comp<ThirdPersonController>("Player"); }
    Weapon& gun() { return comp<Weapon>("Player/Gun"); }
    GameManagerAndUI& hud() { return comp<GameManagerAndUI>("Hud"); }
    Input& input() { return *engine->servers().input; }
    Text& label(const std::string& name) { return comp<Text>("Hud/AllUI/" + name); }
    void arm(bool on = true) {
        player().IsArmed = on;
        player().WeaponInUse = on ? &gun() : nullptr;
    }
    // A key held for one frame, then let go.
    void press(const char* key) {
        input().setKey(key, true);
        tick();
        input().setKey(key, false);
        tick();
    }
};

} // namespace lh::test
