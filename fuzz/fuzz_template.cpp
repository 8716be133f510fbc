// Any bytes as a template file, instanced by a small scene (twice, once with overrides) and
// placed again while the scene runs. Loading either builds the scene or refuses it with a
// SceneError; nothing crashes, hangs or grows without bound.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzFolder.h"
#include "FuzzScene.h"
#include "app/GameTypes.h"
#include "platform/scene/SceneLibrary.h"

namespace {

namespace fs = std::filesystem;

// An assets folder for the whole run, with a scene that places the template.
const std::string& folder() {
    static const std::string dir = [] {
        std::string t = lh::fuzz::makeFolder("fuzz-template");
        lh::fuzz::copyGameAssets(t);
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
    lh::fuzz::loadScene(folder(), "templates/T.json", data, size, [](lh::Engine& e) {
        e.instantiate(lh::TemplateRef{"T"}, {0, 5, 0}, lh::Quat::identity());
    });
    return 0;
}
