/*
 * Plays one run of the game from setup to exit code, with a window when a front end is given and
 * without one otherwise. Setup prepares the scene library, script, settings and recorder and boots
 * the engine; a failure it detects ends the run with a line on stderr and code 2. Each pass of the
 * main loop then feeds due script actions, the autopilot and gestures into the input, ticks the
 * engine and releases what was tapped. After the loop come the recording, the state dump and, for
 * autoplay, the verdict that decides between 0 and 1.
 */
#include "app/HeadlessRunner.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>

#include "app/AtomicFile.h"
#include "app/Autopilot.h"
#include "app/GameTypes.h"
#include "app/Recorder.h"
#include "app/RecordingFile.h"
#include "app/RunStatus.h"
#include "app/Script.h"
#include "app/ScriptGestures.h"
#include "game_flow/MenuUI__Managar.h"
#include "game_flow/ProgressKeys.h"
#include "platform/Bootstrap.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Printable.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/scene/StateDump.h"
#include "platform/services/App.h"
#include "platform/store/Settings.h"
#include "platform/store/SettingsStore.h"

namespace lh {

using nlohmann::json;

namespace {

// The step of every frame without a window, and of windowed frames while recording or running
// fast.
constexpr float kFrame = 1.0f / 60.0f;
constexpr double kAutoplaySeconds = 300; // an autoplay run that takes longer has failed

json state(Engine& e) {
    json j = dumpEngine(e);
    j["selections"] = {{"level_No", MenuUI__Managar::level_No},
                       {"BranticTruck_No", MenuUI__Managar::BranticTruck_No},
                       {"Mode_No", MenuUI__Managar::Mode_No}};
    json store = json::object();
    if (SettingsStore* s = Settings::store())
        for (auto& [k, v] : s->all())
            store[k] = v;
    j["store"] = std::move(store);
    // Comes last so that it also covers the texts taken from the store.
    makeValidText(j);
    return j;
}

// Compact: a run may keep up to kMaxSnapshots of these until the end.
std::string snapshot(Engine& e) {
    return state(e).dump(-1, ' ', false, json::error_handler_t::replace);
}

// One line on stderr. Parts from outside are made printable where the message is built; this
// catches whatever still would split the line.
void say(const std::string& line) {
    std::string text = isValidUtf8(line) && line.find_first_of("\n\r") == std::string::npos
                           ? line
                           : printable(line);
    std::fprintf(stderr, "longhaul: %s\n", text.c_str());
}

int fail(const std::string& line) {
    say(line);
    return 2;
}

// The final state with the snapshots under "snapshots", each on one line.
std::string finalDump(Engine& e, const Snapshots& snapshots) {
    std::string text = state(e).dump(1, ' ', false, json::error_handler_t::replace);
    // Snapshots are already serialised, so they are spliced in as text instead of being parsed
    // again. The object always holds "selections" and "store", which is why a comma may follow
    // directly; the last line puts the brace back.
    text.pop_back(); // the closing brace
    text += ",\n \"snapshots\": {";
    const char* sep = "\n  ";
    for (auto& [name, snap] : snapshots) {
        text += sep + json(name).dump(-1, ' ', false, json::error_handler_t::replace) + ": " + snap;
        sep = ",\n  ";
    }
    text += snapshots.empty() ? "}\n}" : "\n }\n}";
    return text;
}

} // namespace

int runHeadless(const Options& o) {
    return runGame(o, nullptr);
}

int runGame(const Options& o, FrontEnd* front) {
    // Comes first, as scenes refer to component types by name.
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
        // The option may be a scene of the build list or a file path. The file is opened once
        // beforehand so that a missing one gets a message covering both readings.
        if (!scene.empty() && lib->buildIndex(scene) < 0) {
            std::ifstream probe(scene);
            if (!probe)
                return fail("--scene: no scene " + inQuotes(scene) +
                            " in the build list and no such file");
            scene = lib->addSceneFile(scene);
        }
        if (scene.empty()) {
            if (lib->buildList().empty()) return fail("the build list has no scenes");
            scene = lib->buildList().front();
        }
        // The script is read and the recording path checked before the engine boots, so a mistake
        // in either shows before anything is played.
        if (!o.script.empty()) actions = readScript(o.script);
        if (!o.record.empty()) {
            if (o.autoplay)
                return fail("--record: records what a player does; not with --autoplay");
            if (std::string e = checkRecordingPath(o.record); !e.empty()) return fail(e);
        }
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

    // Set before the scene loads, so that its objects start with the chosen level and mode.
    if (o.level) MenuUI__Managar::level_No = *o.level;
    if (o.mode) MenuUI__Managar::Mode_No = *o.mode;

    std::unique_ptr<Recorder> recorder; // outlives the engine, which holds it as its taps
    // The backends are moved out of the front end, which no longer has them afterwards; a headless
    // run passes an empty set.
    std::unique_ptr<Engine> booted =
        bootstrap(lib, front ? std::move(front->backends) : Backends{});
    Engine& engine = *booted;
    Input& input = *engine.servers().input;
    App& app = *engine.servers().app;
    if (!o.record.empty()) {
        recorder = std::make_unique<Recorder>(engine.time);
        input.setTap(recorder.get());
        engine.setPointerTap(recorder.get());
    }
    // Written however the run ends: a window closed, the game quit, a bad action.
    auto saveRecording = [&]() -> bool {
        if (!recorder) return true;
        if (!recorder->cutShort().empty())
            say("--record: the recording stopped early: " + recorder->cutShort());
        std::string error;
        bool ok = writeFileAtomically(o.record, recorder->text(), 0644, error);
        if (!ok) say("--record: " + error);
        return ok;
    };
    try {
        engine.loadSceneNow(scene);
    } catch (const SceneError& e) {
        return fail(e.what());
    }
    if (front && front->started) front->started(engine);
    std::optional<RunStatus> status;
    // The first status is written before any frame, so an unusable path ends the run at once; the
    // result of later writes in the loop is not looked at.
    if (!o.status.empty() && !status.emplace(o.status).step(engine))
        return fail("--status: cannot write " + inQuotes(o.status));

    Autopilot autopilot(o.level.value_or(kFirstLevel));
    Autopilot::Result outcome = Autopilot::Result::Playing;
    Snapshots snapshots;
    size_t next = 0;
    std::vector<const Action*> taps; // pressed this frame, released after it
    bool ending = false;             // an end action ran: this frame is the last
    ScriptGestures gestures;
    try {
        for (;;) {
            float frame = kFrame;
            if (front) {
                frame = front->beginFrame();
                if (frame < 0) break; // the window was closed
                // A recording replays headless in frames of 1/60 s: the window plays them too,
                // as it does a fast run.
                if (recorder || o.fast) frame = kFrame;
            }
            double t = engine.time.unscaledTime;
            // The tolerance lets a time that rounding left just short count as reached:
            // 1.9999999995 passes for 2.
            if (o.seconds && t + 1e-9 >= *o.seconds) break;
            // Stops at the first action not yet due, so the list has to be in order of time;
            // several due together all run in this frame.
            while (next < actions.size() && actions[next].at <= t + 1e-9) {
                const Action& a = actions[next++];
                if (recorder) recorder->scripted(a);
                runAction(engine, a, snapshots, &snapshot, gestures);
                ending = ending || a.kind == Action::Kind::End;
                // The pointers stay valid because the list of actions does not change once the
                // loop runs.
                if (a.kind == Action::Kind::Press || a.kind == Action::Kind::Key)
                    taps.push_back(&a);
            }
            if (o.autoplay) {
                outcome = autopilot.step(engine, input);
                // Leaves before the tick, so the frame that brought the result is not played.
                if (outcome != Autopilot::Result::Playing) break;
                // The outcome is still Playing here, which the last line reports as "out of time".
                // An explicit --seconds replaces this limit.
                if (!o.seconds && t + 1e-9 >= kAutoplaySeconds) break;
            }
            gestures.step(engine, t);
            // Both calls get the time from before the tick, which is the time the frame starts at.
            if (recorder) recorder->frame(t);
            engine.tick(frame);
            if (front) front->endFrame();
            if (status) status->step(engine);
            // Released only after the tick, so that the engine sees each tap held for one whole
            // frame.
            for (const Action* a : taps) {
                if (a->kind == Action::Kind::Press)
                    input.setValue(a->target, 0);
                else
                    input.setKey(a->target, false);
            }
            taps.clear();
            if (app.quitRequested || ending) break; // the run ends with this frame
            // Without a time limit or autoplay, a run ends once its script and gestures are used
            // up. With no script at all, a headless run stops after one frame, while a window
            // stays open until it is closed or the game quits.
            if (!o.seconds && !o.autoplay && next == actions.size() && gestures.empty() &&
                (!front || !actions.empty()))
                break;
        }
    } catch (const ScriptError& e) {
        // What was played up to the bad action is kept; the result is not needed, as the run
        // returns 2 either way.
        saveRecording();
        return fail(e.what());
    }
    if (!saveRecording()) return 2;

    if (!o.dump.empty()) {
        std::string text = finalDump(engine, snapshots);
        if (o.dump == "-") {
            std::cout << text << "\n";
        } else {
            std::ofstream out(o.dump);
            if (!out || !(out << text << "\n"))
                return fail("--dump: cannot write " + inQuotes(o.dump));
        }
    }
    if (o.autoplay) {
        // The last line of every autoplay run, from the menu or from the level.
        const char* why =
            outcome == Autopilot::Result::Failed ? autopilot.failure().c_str() : "out of time";
        char line[256];
        // The text built for an unfinished run is a temporary that lives until this call ends, so
        // its pointer holds; a line over 255 characters is cut.
        std::snprintf(line, sizeof line, "autoplay: level %d %s at %.2f s with %d coins",
                      autopilot.level(),
                      outcome == Autopilot::Result::Completed
                          ? "completed"
                          : (std::string("not completed (") + why + ")").c_str(),
                      engine.time.unscaledTime, Settings::get(progress::Coin));
        say(line);
        return outcome == Autopilot::Result::Completed ? 0 : 1;
    }
    return 0;
}

} // namespace lh
