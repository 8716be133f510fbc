#pragma once

#include <string>

#include "tests/support/SceneFixture.h"

namespace lh::test {

// The world utilities' small scene (tests/fixtures/props/Utilities.json) beside a second one,
// "Elsewhere", that its portal loads. Everything in the first scene stands apart:
//   a kinematic "Player" stand-in at (0, 0, -20) and an untagged "Crate" at (0, 0, -30);
//   "Door" at the origin, turned 90 degrees (its leaves slide along z); timers at x = 30;
//   "Controller" (a scene controller, every switch off); "Portal" at (0, 0, 20);
//   spinners at x = 60; "Range" at x = 100 with "Pacer" between two walls 50 m away.
class PropsScene : public SceneFixture {
  protected:
    void SetUp() override {
        SceneFixture::SetUp();
        loadBoth();
    }

  public: // for the tables of cases
    using SceneFixture::engine;
    using SceneFixture::obj;
    using SceneFixture::runFor;
    using SceneFixture::tick;

    void loadBoth() {
        engine.reset();
        auto scenes = std::make_shared<SceneLibrary>(LONGHAUL_ASSETS_DIR);
        std::string main = scenes->addSceneFile(fixture("Utilities.json"));
        scenes->addSceneFile(fixture("Elsewhere.json"));
        engine = bootstrap(std::move(scenes));
        engine->loadSceneNow(main);
        byPath.clear();
    }
    static std::string fixture(const char* file) {
        return std::string(LONGHAUL_FIXTURES_DIR) + "/props/" + file;
    }
    template <class T> T& comp(const std::string& path) { return SceneFixture::comp<T>(path); }
    // Objects made from a template, counted by their root's name.
    int count(const std::string& name) const {
        int n = 0;
        for (SceneObject* r : engine->roots())
            n += !r->destroyed() && r->name == name;
        return n;
    }
    // Nothing was logged as a failure.
    void expectCleanLog() {
        EXPECT_TRUE(engine->failures().empty());
        for (const std::string& l : Log::lines())
            ADD_FAILURE() << "logged: " << l;
    }
};

} // namespace lh::test
