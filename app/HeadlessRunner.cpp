#include "app/HeadlessRunner.h"

#include <cstdio>
#include <fstream>
#include <iostream>

#include "app/Autopilot.h"
#include "app/GameTypes.h"
#include "app/Script.h"
#include "game_flow/MenuUI__Managar.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/scene/StateDump.h"
#include "platform/services/Ads.h"
#include "platform/services/App.h"
#include "platform/store/Settings.h"
#include "platform/store/SettingsStore.h"

namespace lh {

using nlohmann::json;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kAutoplaySeconds = 300; // an autoplay run that takes longer has failed

json snapshot(Engine& e) {
    json j = dumpEngine(e);
    j["selections"] = {{"level_No", MenuUI__Managar::level_No},
                       {"BranticTruck_No", MenuUI__Managar::BranticTruck_No},
                       {"Mode_No", MenuUI__Managar::Mode_No}};
    json store = json::object();
    if (SettingsStore* s = Settings::store())
        for (auto& [k, v] : s->all())
            store[k] = v;
    j["store"] = std::move(store);
    return j;
}

int fail(const std::string& line) {
    std::fprintf(stderr, "longhaul: %s\n", line.c_str());
    return 2;
}

} // namespace

int runHeadless(const Options& o) {
    registerAllTypes();
    std::vector<Action> actions;
    std::shared_ptr<SceneLibrary> lib;
    try {
        lib = std::make_shared<SceneLibrary>(o.assets.empty() ? SceneLibrary::defaultAssetsDir()
                                                              : o.assets);
    } catch (const SceneError& e) {
        return fail(e.what());
    }
    std::string scene = o.scene;
    try {
        if (!scene.empty() && lib->buildIndex(scene) < 0) {
            std::ifstream probe(scene);
            if (!probe)
                return fail("--scene: no scene \"" + scene +
                            "\" in the build list and no such file");
            scene = lib->addSceneFile(scene);
        }
        if (scene.empty()) {
            if (lib->buildList().empty()) return fail("the build list has no scenes");
            scene = lib->buildList().front();
        }
        if (!o.script.empty()) actions = readScript(o.script);
    } catch (const SceneError& e) {
        return fail(e.what());
    } catch (const ScriptError& e) {
        return fail(e.what());
    }

    try {
        Settings::use(std::make_shared<SettingsStore>(o.store.empty() ? SettingsStore::defaultPath()
                                                                      : o.store));
    } catch (const StoreError& e) {
        return fail(e.what());
    }

    if (o.level) MenuUI__Managar::level_No = *o.level;
    if (o.mode) MenuUI__Managar::Mode_No = *o.mode;

    Engine engine(lib);
    Input& input = engine.addModule<Input>();
    // Up front: added lazily by the first physics component, it could join while modules run.
    engine.addModule<PhysicsModule>();
    engine.addModule<Ads>();
    App& app = engine.addModule<App>();
    try {
        engine.loadSceneNow(scene);
    } catch (const SceneError& e) {
        return fail(e.what());
    }

    Autopilot autopilot;
    Autopilot::Result outcome = Autopilot::Result::Playing;
    json snapshots = json::object();
    size_t next = 0;
    std::vector<const Action*> taps; // pressed this frame, released after it
    try {
        for (;;) {
            double t = engine.time.unscaledTime;
            if (o.seconds && t + 1e-9 >= *o.seconds) break;
            while (next < actions.size() && actions[next].at <= t + 1e-9) {
                const Action& a = actions[next++];
                runAction(engine, a, snapshots, &snapshot);
                if (a.kind == Action::Kind::Press || a.kind == Action::Kind::Key)
                    taps.push_back(&a);
            }
            if (o.autoplay) {
                outcome = autopilot.step(engine, input);
                if (outcome != Autopilot::Result::Playing) break;
                if (!o.seconds && t + 1e-9 >= kAutoplaySeconds) break;
            }
            engine.tick(kFrame);
            for (const Action* a : taps) {
                if (a->kind == Action::Kind::Press)
                    input.setValue(a->target, 0);
                else
                    input.setKey(a->target, false);
            }
            taps.clear();
            if (app.quitRequested) break; // the game asked to quit: the run ends with this frame
            if (!o.seconds && !o.autoplay && next == actions.size()) break;
        }
    } catch (const ScriptError& e) {
        return fail(e.what());
    }

    if (!o.dump.empty()) {
        json j = snapshot(engine);
        j["snapshots"] = std::move(snapshots);
        std::string text = j.dump(1);
        if (o.dump == "-") {
            std::cout << text << "\n";
        } else {
            std::ofstream out(o.dump);
            if (!out || !(out << text << "\n"))
                return fail("--dump: cannot write \"" + o.dump + "\"");
        }
    }
    if (o.autoplay && outcome != Autopilot::Result::Completed) {
        std::fprintf(stderr, "longhaul: autoplay: level %d not completed (%s)\n",
                     MenuUI__Managar::level_No,
                     outcome == Autopilot::Result::Failed ? "the run failed" : "out of time");
        return 1;
    }
    return 0;
}

} // namespace lh
