// Any bytes as a template file, instanced by a small scene (twice, once with overrides) and
// placed again while the scene runs. Loading either builds the scene or refuses it with a
// SceneError; nothing crashes, hangs or grows without bound.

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

const std::string& folder() {
    static const std::string dir = [] {
        const fs::path base =
            ::access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string t = (base / "fuzz-template-XXXXXX").string();
        if (!mkdtemp(t.data())) std::abort();
        const fs::path game = lh::SceneLibrary::defaultAssetsDir();
        fs::create_directories(fs::path(t) / "scenes");
        fs::copy(game / "templates", fs::path(t) / "templates");
        fs::copy_file(game / "layers.json", fs::path(t) / "layers.json");
        std::ofstream(fs::path(t) / "build.json") << R"({"scenes": ["S"]})";
        std::ofstream(fs::path(t) / "scenes/S.json") << R"({"format": 1, "objects": [
          {"template": "T", "name": "A"},
          {"template": "T", "name": "B", "position": [1, 2, 3], "active": false,
           "components": [{"type": "Collider", "isTrigger": true}],
           "children": [{"name": "Tyre", "tag": "Player"}, {"template": "Crate", "name": "Load"}]}]})";
        lh::registerAllTypes();
        return t;
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = folder();
    std::ofstream(dir + "/templates/T.json", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    lh::Log::clear();
    try {
        auto engine = lh::bootstrap(std::make_shared<lh::SceneLibrary>(dir));
        lh::Engine& e = *engine;
        e.loadSceneNow("S");
        e.instantiate(lh::TemplateRef{"T"}, {0, 5, 0}, lh::Quat::identity());
        e.tick(1.0f / 60);
    } catch (const lh::SceneError&) {
    }
    return 0;
}
