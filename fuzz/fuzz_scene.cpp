// Any bytes as a scene file, beside the game's templates and layer names. Loading either builds
// the scene or refuses it with a SceneError; a loaded scene runs a frame and unloads. Nothing
// crashes, hangs or grows without bound.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "app/GameTypes.h"
#include "platform/Bootstrap.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneLibrary.h"

namespace {

namespace fs = std::filesystem;

// An assets folder for the whole run, in memory when the machine has /dev/shm.
const std::string& folder() {
    static const std::string dir = [] {
        const fs::path base =
            ::access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string t = (base / "fuzz-scene-XXXXXX").string();
        if (!mkdtemp(t.data())) std::abort();
        const fs::path game = lh::SceneLibrary::defaultAssetsDir();
        fs::create_directories(fs::path(t) / "scenes");
        fs::copy(game / "templates", fs::path(t) / "templates");
        fs::copy_file(game / "layers.json", fs::path(t) / "layers.json");
        std::ofstream(fs::path(t) / "build.json") << R"({"scenes": ["S"]})";
        lh::registerAllTypes();
        return t;
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = folder();
    std::ofstream(dir + "/scenes/S.json", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    lh::Log::clear();
    try {
        auto engine = lh::bootstrap(std::make_shared<lh::SceneLibrary>(dir));
        lh::Engine& e = *engine;
        e.loadSceneNow("S");
        e.tick(1.0f / 60);
    } catch (const lh::SceneError&) {
    }
    return 0;
}
