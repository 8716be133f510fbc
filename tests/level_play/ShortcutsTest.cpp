#include "level_play/GameplayScene.h"
#include "platform/ui/Button.h"

#include "platform/input/Input.h"

namespace lh::test {
namespace {

// The gameplay scene's keys for its on-screen buttons: a key clicks the first of its buttons
// that is shown and interactable, a held key holds the accelerator, and a hidden button takes
// nothing.
class Shortcuts : public GameplayScene {
  protected:
    void press(const std::string& key) {
        input().setKey(key, true);
        tick(2); // sampled in one frame, the click lands in the next
        input().setKey(key, false);
        tick();
    }
    Input& input() { return *engine->servers().input; }
};

TEST_F(Shortcuts, KeysWorkTheShownButtons) {
    openFullScene(1);
    runFor(1);
    ASSERT_TRUE(Log::lines().empty()) << Log::lines()[0];

    press("Escape");
    EXPECT_TRUE(shown("Canvas/PauseUI")) << "Escape pauses";
    press("Escape");
    EXPECT_FALSE(shown("Canvas/PauseUI")) << "and resumes";

    size_t horns = calls("audio", "play");
    press("H");
    EXPECT_EQ(calls("audio", "play"), horns) << "no horn while its button is hidden";

    obj("Canvas/StartButton").setActive(true);
    comp<Button>("Canvas/StartButton").interactable = false;
    press("E");
    EXPECT_TRUE(shown("Canvas/StartButton")) << "a button that is not interactable stays";
    comp<Button>("Canvas/StartButton").interactable = true;
    press("E");
    EXPECT_FALSE(shown("Canvas/StartButton")) << "E starts the engine";
    obj("MainDriveCanvas").setActive(true);
    EXPECT_TRUE(shown("MainDriveCanvas/ControlsButtons"));

    Rigidbody& truck = body("Truck");
    input().setKey("W", true);
    tick(2);
    EXPECT_FLOAT_EQ(truck.drag, 0.01f) << "W holds the accelerator";
    tick(10);
    EXPECT_FLOAT_EQ(truck.drag, 0.01f);
    input().setKey("W", false);
    tick(2);
    EXPECT_FLOAT_EQ(truck.drag, 0.2f) << "and lets go";
}

} // namespace
} // namespace lh::test
