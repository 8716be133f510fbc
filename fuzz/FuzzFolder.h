#pragma once

// Set-up shared by the fuzz targets: one folder for the whole run, and the game's assets in it.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/scene/SceneLibrary.h"

namespace lh::fuzz {

// A fresh folder named after `name`, in memory when the machine has /dev/shm: every write syncs.
inline std::string makeFolder(const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path base =
        ::access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string t = (base / (name + "-XXXXXX")).string();
    if (!mkdtemp(t.data())) std::abort();
    return t;
}

// The game's templates and layer names, an empty scenes folder and a build listing scene "S".
inline void copyGameAssets(const std::string& dir) {
    namespace fs = std::filesystem;
    const fs::path game = lh::SceneLibrary::defaultAssetsDir();
    fs::create_directories(fs::path(dir) / "scenes");
    fs::copy(game / "templates", fs::path(dir) / "templates");
    fs::copy_file(game / "layers.json", fs::path(dir) / "layers.json");
    std::ofstream(fs::path(dir) / "build.json") << R"({"scenes": ["S"]})";
}

} // namespace lh::fuzz
