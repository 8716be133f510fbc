#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "app/GameTypes.h"
#include "game_flow/MenuUI__Managar.h"
#include "game_flow/ProgressKeys.h"
#include "level_play/GamePlayManager.h"
#include "level_play/Truck_Loader.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/services/Ads.h"
#include "platform/store/Settings.h"
#include "platform/store/SettingsStore.h"
#include "platform/vehicle_package/VehicleController.h"
#include "tests/support/SceneFixture.h"

namespace lh::test {

// A gameplay scene at a chosen level and mode, on a fresh progress store: by default the small
// "Yard" fixture (one level area that every level number selects, the game's own truck, car, bay
// and delivery templates, and the manager with its widgets); the game's own "3rd_Scene" where its
// layout is the point.
class GameplayScene : public SceneFixture {
  protected:
    static constexpr const char* kYard = "Yard";

    void TearDown() override {
        SceneFixture::TearDown();
        MenuUI__Managar::level_No = 0;
        MenuUI__Managar::Mode_No = 0;
    }

    // Loads the fixture for a level; the store may be seeded before.
    void open(int level, int mode = 1) {
        select(level, mode);
        loadFile(LONGHAUL_FIXTURES_DIR "/level_play/Yard.json");
    }
    void openFullScene(int level, int mode = 1) {
        select(level, mode);
        load("3rd_Scene");
    }
    GamePlayManager& manager() { return comp<GamePlayManager>("GameManager"); }
    Truck_Loader& registry() { return comp<Truck_Loader>("Registry"); }
    Rigidbody& body(const std::string& path) { return comp<Rigidbody>(path); }
    VehicleController& controller(const std::string& path) { return comp<VehicleController>(path); }
    size_t calls(const std::string& service, const std::string& call) const {
        return engine->services.count(service, call);
    }
    // Puts the object on a target's pose; its body follows.
    void moveTo(const std::string& path, const std::string& target) {
        obj(path).setPosition(obj(target).position());
        obj(path).setRotation(obj(target).rotation());
    }
    void select(int level, int mode) {
        engine.reset();
        MenuUI__Managar::level_No = level;
        MenuUI__Managar::Mode_No = mode;
    }
    // From the start of a run to the engine running: the intro, walking into the truck's zone,
    // boarding and pressing the engine-start button.
    void boardAndStart(const std::string& vehicle = "Truck") {
        runUntil(15.5);
        moveTo("Driver", vehicle + "/EnterZone");
        runFor(0.2);
        click("Canvas/EnterButton");
        runFor(2.2);
        click("Canvas/StartButton");
        tick();
    }
};

} // namespace lh::test
