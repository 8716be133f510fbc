#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "app/GameTypes.h"
#include "game_flow/MenuUI__Managar.h"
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
#include "support/GameRun.h"

namespace lh::test {

// The game's gameplay scene ("3rd_Scene") at a chosen level and mode, on a fresh progress store.
class GameplayScene : public ::testing::Test {
  protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        registerAllTypes();
        Log::clear();
        store = std::make_unique<ScopedStore>();
    }
    void TearDown() override {
        engine.reset();
        store.reset();
        MenuUI__Managar::level_No = 0;
        MenuUI__Managar::Mode_No = 0;
    }

    // Loads the scene for a level; the store may be seeded before.
    void open(int level, int mode = 1) {
        engine.reset();
        MenuUI__Managar::level_No = level;
        MenuUI__Managar::Mode_No = mode;
        engine = std::make_unique<Engine>(std::make_shared<SceneLibrary>(LONGHAUL_ASSETS_DIR));
        engine->addModule<Ads>();
        engine->loadSceneNow("3rd_Scene");
        // Objects by their path in the scene file: the run re-parents some (driver, map marker).
        byPath.clear();
        std::vector<SceneObject*> stack(engine->roots().begin(), engine->roots().end());
        while (!stack.empty()) {
            SceneObject* o = stack.back();
            stack.pop_back();
            byPath[o->path()] = o;
            for (SceneObject* c : o->children())
                stack.push_back(c);
        }
    }
    void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine->tick(kFrame);
    }
    // Runs until `seconds` of unscaled time since the scene loaded.
    void runUntil(double seconds) {
        while (engine->time.unscaledTime + 1e-9 < seconds)
            engine->tick(kFrame);
    }
    void runFor(double seconds) { runUntil(engine->time.unscaledTime + seconds); }
    void click(const std::string& path) {
        engine->queueClick(obj(path));
        tick();
    }
    SceneObject& obj(const std::string& path) {
        auto it = byPath.find(path);
        SceneObject* o = it != byPath.end() && it->second ? it->second.get() : engine->find(path);
        if (!o) throw std::runtime_error("no object " + path + " in the gameplay scene");
        return *o;
    }
    bool shown(const std::string& path) { return obj(path).activeInHierarchy(); }
    template <class T> T& comp(const std::string& path) {
        T* c = obj(path).getComponent<T>();
        if (!c) throw std::runtime_error("no such component on " + path);
        return *c;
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

    std::unique_ptr<ScopedStore> store;
    std::unique_ptr<Engine> engine;
    std::map<std::string, Ref<SceneObject>> byPath;
};

} // namespace lh::test
