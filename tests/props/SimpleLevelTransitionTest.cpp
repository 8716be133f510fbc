/*
 * Moves objects of the loaded scene onto the portal's spot and checks which scene is active some
 * frames later. The player is carried over and can return, another object changes nothing, and an
 * unknown scene name leaves the scene as it was.
 */
#include <gtest/gtest.h>

#include "props/PropsScene.h"
#include "props/SimpleLevelTransition.h"

namespace lh::test {
namespace {

using SimpleLevelTransitionTest = PropsScene;

TEST_F(SimpleLevelTransitionTest, ThePlayerGoesThereAndBack) {
    tick();
    obj("Player").setPosition({0, 0, 20});
    runFor(0.1);
    ASSERT_EQ(engine->activeSceneName(), "Elsewhere");
    EXPECT_TRUE(engine->find("Back"));
    EXPECT_FALSE(engine->find("Portal"));
    runFor(0.1);
    EXPECT_EQ(engine->activeSceneName(), "Elsewhere") << "its player starts outside the way back";
    engine->find("Player")->setPosition({0, 0, 5});
    runFor(0.1);
    EXPECT_EQ(engine->activeSceneName(), "Utilities");
    expectCleanLog();
}

TEST_F(SimpleLevelTransitionTest, AnythingButThePlayerStaysHere) {
    tick();
    obj("Crate").setPosition({0, 0, 20});
    runFor(0.5);
    EXPECT_EQ(engine->activeSceneName(), "Utilities");
    expectCleanLog();
}

TEST_F(SimpleLevelTransitionTest, AnUnknownSceneIsOneMessageAndTheSceneStays) {
    tick();
    // Changed after a frame has run, so the name in the message must be the one held when the
    // player arrives.
    obj("Portal").getComponent<SimpleLevelTransition>()->DesiredLevelName = "Nowhere";
    obj("Player").setPosition({0, 0, 20});
    runFor(0.5);
    EXPECT_EQ(engine->activeSceneName(), "Utilities");
    // Half a second is about 30 frames, so the message is not repeated on each of them.
    ASSERT_EQ(Log::lines().size(), 1u);
    EXPECT_NE(Log::lines()[0].find("Nowhere"), std::string::npos) << Log::lines()[0];
}

} // namespace
} // namespace lh::test
