// Any bytes as a scene file, beside the game's templates and layer names. Loading either builds
// the scene or refuses it with a SceneError; a loaded scene runs a frame and unloads. Nothing
// crashes, hangs or grows without bound.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzFolder.h"
#include "FuzzScene.h"
#include "app/GameTypes.h"
#include "platform/scene/SceneLibrary.h"

namespace {

// An assets folder for the whole run, in memory when the machine has /dev/shm.
const std::string& folder() {
    static const std::string dir = [] {
        std::string t = lh::fuzz::makeFolder("fuzz-scene");
        lh::fuzz::copyGameAssets(t);
        lh::registerAllTypes();
        return t;
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lh::fuzz::loadScene(folder(), "scenes/S.json", data, size, [](lh::Engine&) {});
    return 0;
}
