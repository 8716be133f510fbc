#include "camera/CamPivotController.h"
#include "character/ThirdPersonController.h"
#include "input_hud/ButtonVirtual.h"
#include "input_hud/GameManagerAndUI.h"
#include "input_hud/TovInputSystem.h"
#include "level_play/GameplayScene.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/EventSystem.h"

namespace lh::test {
namespace {

// The driver on foot in the gameplay scene: the kit's character with its orbit camera and HUD,
// handed over to the driving canvas and camera on boarding and back on leaving.
class OnFoot : public GameplayScene {
  protected:
    static constexpr const char* kHud = "DriverCanvas/MobileUI";

    bool under(const SceneObject* o, const SceneObject& root) {
        for (; o; o = o->parent())
            if (o == &root) return true;
        return false;
    }
    // Holds "Vertical" until the enter button shows or `seconds` pass; true if it showed.
    bool walkIn(double seconds) {
        Input& in = Input::current();
        in.setValue("Vertical", 1);
        double end = engine->time.unscaledTime + seconds;
        while (!shown("Canvas/EnterButton") && engine->time.unscaledTime < end)
            tick();
        in.setValue("Vertical", 0);
        return shown("Canvas/EnterButton");
    }
};

TEST_F(OnFoot, TheDriverIsTheKitCharacterWithItsCameraRigAndHud) {
    openFullScene(1);
    runUntil(0.5);
    auto& character = comp<ThirdPersonController>("Driver");
    EXPECT_EQ(registry().Driver_Men.get(), &obj("Driver"));
    EXPECT_EQ(obj("Driver").tag, "Player");
    EXPECT_EQ(character.MyCamera.get(), &comp<Camera>("CameraRig/Camera"));
    EXPECT_EQ(comp<CamPivotController>("CameraRig").PlayerTarget.get(), &character);
    EXPECT_EQ(comp<GameManagerAndUI>("DriverCanvas").PlayerCharacter.get(), &character);

    // Every on-screen control the input system reads is the HUD's own, not a namesake elsewhere.
    auto& input = comp<TovInputSystem>("DriverCanvas");
    const Ref<ButtonVirtual> TovInputSystem::*buttons[] = {
        &TovInputSystem::ShotButton,       &TovInputSystem::AimingButton,
        &TovInputSystem::ReloadButton,     &TovInputSystem::RunButton,
        &TovInputSystem::RunButtonRight,   &TovInputSystem::JumpButton,
        &TovInputSystem::CrouchButton,     &TovInputSystem::RollButton,
        &TovInputSystem::PickWeaponButton, &TovInputSystem::EnterVehicleButton,
        &TovInputSystem::NextWeaponButton, &TovInputSystem::PreviousWeaponButton,
        &TovInputSystem::RightButton,      &TovInputSystem::LeftButton,
        &TovInputSystem::ForwardButton,    &TovInputSystem::BackButton,
        &TovInputSystem::BrakeButton};
    for (auto field : buttons) {
        const ButtonVirtual* b = (input.*field).get();
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(under(&b->object(), obj(kHud))) << b->object().name;
    }
    // The run button the manager holds down from the start is the one the character reads.
    EXPECT_EQ(input.RunButton.get(), &manager().RUN_Button->require<ButtonVirtual>());
    EXPECT_TRUE(input.RunButton->IsPressed);
}

// As on a touch device, where the HUD manager leaves the on-screen controls to the level run.
TEST_F(OnFoot, WalkingInBoardsAndLeavingGivesTheOnFootViewBack) {
    openFullScene(1);
    comp<GameManagerAndUI>("DriverCanvas").IsMobile = true;
    runUntil(16); // the intro
    EXPECT_TRUE(shown("CameraRig"));
    EXPECT_TRUE(shown(kHud));
    EXPECT_EQ(Camera::current(), &comp<Camera>("CameraRig/Camera"));
    Vec3 start = obj("Driver").position();
    ASSERT_TRUE(walkIn(8)) << "walked to " << obj("Driver").position().x << ", "
                           << obj("Driver").position().z;
    EXPECT_GT(distance(obj("Driver").position(), start), 3);

    click("Canvas/EnterButton");
    EXPECT_FALSE(shown(kHud));
    EXPECT_FALSE(comp<EventSystem>("DriverCanvas").enabled());
    EXPECT_TRUE(shown("MainDriveCanvas"));
    runFor(2.1);
    EXPECT_FALSE(shown("Driver"));
    EXPECT_EQ(obj("Driver").parent(), &obj("Truck"));
    click("Canvas/StartButton");
    EXPECT_FALSE(shown("CameraRig"));
    EXPECT_EQ(Camera::current(), &comp<Camera>("DriveCam"));

    click("MainDriveCanvas/ControlsButtons/ExitButton");
    runFor(2.1);
    EXPECT_TRUE(shown("CameraRig"));
    EXPECT_TRUE(shown(kHud));
    EXPECT_TRUE(comp<EventSystem>("DriverCanvas").enabled());
    EXPECT_FALSE(shown("MainDriveCanvas"));
    EXPECT_EQ(Camera::current(), &comp<Camera>("CameraRig/Camera"));
    ASSERT_TRUE(shown("Driver"));
    // On foot again: the character answers the input.
    Vec3 setDown = obj("Driver").position();
    Input::current().setValue("Vertical", -1);
    runFor(1.5);
    Input::current().setValue("Vertical", 0);
    runFor(0.5);
    EXPECT_GT(distance(obj("Driver").position(), setDown), 3);
    EXPECT_FALSE(shown("Canvas/EnterButton")) << "walked out of the zone";
}

} // namespace
} // namespace lh::test
