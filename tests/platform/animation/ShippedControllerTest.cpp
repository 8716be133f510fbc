#include <gtest/gtest.h>

#include <filesystem>

#include "platform/animation/AnimationFiles.h"

namespace lh::test {
namespace {

// Every controller the game ships reads, with every clip it names.
TEST(ShippedControllers, EveryControllerAndItsClipsRead) {
    std::string dir = LONGHAUL_ASSETS_DIR;
    AnimationLibrary library;
    int read = 0;
    for (auto& f : std::filesystem::directory_iterator(dir + "/animation")) {
        std::string file = f.path().filename().string();
        const std::string suffix = ".controller.json";
        if (file.size() <= suffix.size() || file.substr(file.size() - suffix.size()) != suffix)
            continue;
        SCOPED_TRACE(file);
        std::string name = file.substr(0, file.size() - suffix.size());
        try {
            auto c = library.controller(dir, name);
            EXPECT_FALSE(c->layers.empty());
            ++read;
        } catch (const AnimationFileError& e) {
            ADD_FAILURE() << e.what();
        }
    }
    EXPECT_GT(read, 0) << "no controller in " << dir << "/animation";
}

} // namespace
} // namespace lh::test
