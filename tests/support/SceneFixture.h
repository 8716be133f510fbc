#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/GameTypes.h"
#include "platform/Bootstrap.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneLibrary.h"
#include "tests/support/GameRun.h"

namespace lh::test {

// One of the game's scenes from an assets folder, on a fresh progress store, driven frame by
// frame. Objects are found by their path in the scene file even after the game re-parents them.
class SceneFixture : public ::testing::Test {
  protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        registerAllTypes();
        Log::clear();
        scoped = std::make_unique<ScopedStore>();
    }
    void TearDown() override {
        engine.reset();
        scoped.reset();
    }

    // A fresh engine with the scene loaded and no frame run yet.
    void load(const std::string& scene, const std::string& assets = LONGHAUL_ASSETS_DIR);
    // The same for a scene file outside the build list (a small fixture); the templates it names
    // and the scenes it loads by name come from the assets folder.
    void loadFile(const std::string& file, const std::string& assets = LONGHAUL_ASSETS_DIR);
    void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine->tick(kFrame);
    }
    // Runs until `seconds` of real time since the scene loaded.
    void runUntil(double seconds) {
        while (engine->time.unscaledTime + 1e-9 < seconds)
            engine->tick(kFrame);
    }
    void runFor(double seconds) { runUntil(engine->time.unscaledTime + seconds); }
    // Clicks a widget as the player would; the click lands in the next frame.
    void click(const std::string& path) {
        engine->queueClick(obj(path));
        tick();
    }
    SceneObject& obj(const std::string& path);
    bool shown(const std::string& path) { return obj(path).activeInHierarchy(); }
    template <class T> T& comp(const std::string& path) {
        T* c = obj(path).getComponent<T>();
        if (!c) throw std::runtime_error("no such component on " + path);
        return *c;
    }
    SettingsStore& store() { return scoped->store(); }

  private:
    void start(std::shared_ptr<SceneLibrary> scenes, const std::string& scene);

  protected:
    std::unique_ptr<ScopedStore> scoped;
    std::unique_ptr<Engine> engine;
    std::map<std::string, Ref<SceneObject>> byPath;
};

} // namespace lh::test
