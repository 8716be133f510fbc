// Any bytes as a runner script. Reading either refuses it with a ScriptError or gives actions that
// run on the runner's fixture scene, each failing only with a ScriptError, a frame after each;
// a dump action writes the whole state.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/GameTypes.h"
#include "app/Script.h"
#include "app/ScriptGestures.h"
#include "platform/Bootstrap.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/scene/StateDump.h"

namespace {

// As the runner takes one, so the dump of whatever a script did is written too.
std::string snapshot(lh::Engine& e) {
    nlohmann::json j = lh::dumpEngine(e);
    lh::makeValidText(j);
    return j.dump();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::shared_ptr<lh::SceneLibrary> library = [] {
        lh::registerAllTypes();
        return std::make_shared<lh::SceneLibrary>(LONGHAUL_SOURCE_DIR "/tests/fixtures/runner");
    }();
    std::vector<lh::Action> actions;
    try {
        actions = lh::parseScript(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
    } catch (const lh::ScriptError&) {
        return 0;
    }
    {
        std::unique_ptr<lh::Engine> booted = lh::bootstrap(library);
        lh::Engine& engine = *booted;
        engine.loadSceneNow("Fixture");
        lh::Snapshots snapshots;
        lh::ScriptGestures gestures;
        for (const lh::Action& a : actions) {
            try {
                lh::runAction(engine, a, snapshots, &snapshot, gestures);
            } catch (const lh::ScriptError&) {
            }
            gestures.step(engine, engine.time.unscaledTime);
            engine.tick(1.0f / 60.0f);
        }
    }
    lh::Log::clear();
    return 0;
}
