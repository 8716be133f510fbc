#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/GameTypes.h"
#include "platform/Bootstrap.h"
#include "platform/core/Engine.h"
#include "platform/scene/SceneLibrary.h"

namespace lh::test {
namespace {

namespace fs = std::filesystem;

// The files a scene author edits: each says which format it is written in, and each template can
// be placed on its own, as the game does when it spawns one.
TEST(ShippedAssets, EveryFileStatesItsFormatAndEveryTemplateStandsAlone) {
    registerAllTypes();
    const std::string dir = LONGHAUL_ASSETS_DIR;
    std::vector<fs::path> files = {dir + "/build.json"};
    for (const char* folder : {"/scenes", "/templates"})
        for (auto& f : fs::directory_iterator(dir + folder))
            files.push_back(f.path());
    for (auto& f : files) {
        nlohmann::json j = nlohmann::json::parse(std::ifstream(f));
        EXPECT_EQ(j.value("format", 0), 1) << f;
    }
    auto eBooted = bootstrap(std::make_shared<SceneLibrary>(dir));
    Engine& e = *eBooted;
    for (auto& f : fs::directory_iterator(dir + "/templates")) {
        std::string name = f.path().stem().string();
        EXPECT_NE(e.instantiate(TemplateRef{name}, {}, Quat::identity()), nullptr) << name;
    }
}

} // namespace
} // namespace lh::test
