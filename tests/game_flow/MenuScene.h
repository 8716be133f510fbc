#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/GameTypes.h"
#include "game_flow/MenuUI__Managar.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/store/Settings.h"
#include "platform/store/SettingsStore.h"
#include "support/GameRun.h"

namespace lh::test {

// The game's own menu scene ("2nd_Scene" from the assets folder) on a fresh progress store.
// Seed the store, then open() runs the scene's first frame.
class MenuScene : public ::testing::Test {
  protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        registerAllTypes();
        Log::clear();
        MenuUI__Managar::Mode_No = 0; // class-wide: left over from other tests otherwise
        scoped = std::make_unique<ScopedStore>();
        dir = scoped->dir().path();
        store = &scoped->store();
    }
    void TearDown() override {
        engine.reset();
        scoped.reset();
    }

    // A new store and no scene: the start of the next row of a table of cases.
    void reset() {
        TearDown();
        SetUp();
    }
    // A copy of the game's assets folder to change for one test; returns its path.
    std::string copyOfAssets() {
        std::string a = dir + "/assets";
        std::filesystem::copy(LONGHAUL_ASSETS_DIR, a, std::filesystem::copy_options::recursive);
        return a;
    }
    void open(const std::string& assets = LONGHAUL_ASSETS_DIR) {
        engine = std::make_unique<Engine>(std::make_shared<SceneLibrary>(assets));
        engine->loadSceneNow("2nd_Scene");
        tick();
    }
    void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine->tick(kFrame);
    }
    // Clicks a widget as the player would; the click lands in the next frame.
    void click(const std::string& path) {
        engine->queueClick(obj(path));
        tick();
    }
    SceneObject& obj(const std::string& path) {
        SceneObject* o = engine->find(path);
        if (!o) throw std::runtime_error("no object " + path + " in the menu scene");
        return *o;
    }
    bool shown(const std::string& path) { return obj(path).activeInHierarchy(); }
    template <class T> T& comp(const std::string& path) {
        T* c = obj(path).getComponent<T>();
        if (!c) throw std::runtime_error("no such component on " + path);
        return *c;
    }
    MenuUI__Managar& menu() { return comp<MenuUI__Managar>("Menu"); }
    size_t taps() const {
        size_t n = 0;
        for (auto& c : engine->services.calls())
            n += c.service == "audio" && c.call == "play" && c.detail == "Menu/BtnTapSound";
        return n;
    }

    std::unique_ptr<ScopedStore> scoped;
    std::string dir;
    SettingsStore* store = nullptr;
    std::unique_ptr<Engine> engine;
};

} // namespace lh::test
