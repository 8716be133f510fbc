/*
 * Tries the game's own animation assets instead of fixtures. The first test reads every controller
 * in the assets folder through one AnimationLibrary; the second builds the Humanoid template in a
 * booted engine, checks its bones and plays its controller for two seconds. The log serves as the
 * detector for anything that went wrong on the way.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/GameTypes.h"
#include "platform/Bootstrap.h"
#include "platform/animation/AnimationFiles.h"
#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneLibrary.h"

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
        // The size check comes first because file.size() - suffix.size() is unsigned and would
        // wrap for a shorter name. It also drops a file named by the suffix alone, which would
        // leave an empty controller name.
        if (file.size() <= suffix.size() || file.substr(file.size() - suffix.size()) != suffix)
            continue;
        SCOPED_TRACE(file);
        std::string name = file.substr(0, file.size() - suffix.size());
        // The try stands inside the loop, so one unreadable controller is reported and the others
        // are still read.
        try {
            auto c = library.controller(dir, name);
            EXPECT_FALSE(c->layers.empty());
            ++read;
        } catch (const AnimationFileError& e) {
            ADD_FAILURE() << e.what();
        }
    }
    // Guards against passing on a folder in which no controller was found.
    EXPECT_GT(read, 0) << "no controller in " << dir << "/animation";
}

// The humanoid template's rig carries every bone, and its controller plays on it cleanly.
TEST(ShippedControllers, TheHumanoidControllerPlaysOnTheHumanoidRig) {
    registerAllTypes();
    // Cleared before the engine boots, so the check for an empty log at the end covers booting,
    // building the object and playing.
    Log::clear();
    auto e = bootstrap(std::make_shared<SceneLibrary>(LONGHAUL_ASSETS_DIR));
    SceneObject* h = e->instantiate(TemplateRef{"Humanoid"}, {}, Quat::identity());
    ASSERT_TRUE(h);
    Animator& a = h->require<Animator>();
    a.controller = "Humanoid";
    for (int b = 0; b < kHumanBoneCount; ++b)
        EXPECT_NE(a.getBoneTransform(HumanBone(b)), nullptr) << kHumanBoneNames[size_t(b)];
    // A parameter name that the controller lacks would be logged, so the final log check also
    // guards these two names.
    a.setFloat("velocity", 1);
    a.setBool("isgrounded", true);
    // 120 frames of 1/60 s are two seconds of play.
    for (int i = 0; i < 120; ++i)
        e->tick(1.0f / 60);
    EXPECT_EQ(a.currentState(), "Locomotion");
    // The message is built only when the check fails, so front() is not called on an empty log.
    EXPECT_TRUE(Log::lines().empty()) << Log::lines().front();
}

} // namespace
} // namespace lh::test
