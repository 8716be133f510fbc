/*
 * Answers the buttons of a level run: pausing, driving, sounds, and the ways to end or leave the
 * run. start() publishes Instance and resets the run's settings; update() then copies the two
 * volume fields to the audio each frame, so other methods change a volume just by setting its
 * field. Vehicles and canvases are reached through the Truck_Collision and Truck_Loader
 * singletons, which must be set before a button is handled. Truck_Loader's Driver flag, level_No
 * and Load_CarNuumber1 decide what a button acts on.
 */
#include "level_play/GamePlayManager.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game_flow/MenuUI__Managar.h"
#include "game_flow/ProgressKeys.h"
#include "input_hud/ButtonVirtual.h"
#include "level_play/Truck_Collision.h"
#include "level_play/Truck_Loader.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/services/Ads.h"
#include "platform/store/Settings.h"
#include "platform/vehicle_package/DrivingControls.h"
#include "platform/vehicle_package/VehicleController.h"

namespace lh {

void GamePlayManager::reflect(TypeBuilder<GamePlayManager>& b) {
    b.field<&GamePlayManager::Pause_UI>()
        .required()
        .field<&GamePlayManager::Fail_UI>()
        .required()
        .field<&GamePlayManager::Complete_UI>()
        .required()
        .field<&GamePlayManager::controls_Buttons>()
        .field<&GamePlayManager::RUN_Button>()
        .field<&GamePlayManager::Load_CarNuumber1>()
        .field<&Instance>()
        .field<&GamePlayManager::Dark_Screen>()
        .required()
        .field<&GamePlayManager::DarkScreen2>()
        .field<&GamePlayManager::InstructionPanel>()
        .field<&GamePlayManager::StartButton>()
        .field<&GamePlayManager::Music>()
        .field<&GamePlayManager::BtnTap>()
        .field<&GamePlayManager::musicVolume>()
        .range(0, 1)
        .field<&GamePlayManager::SfxVolume>()
        .range(0, 1)
        .field<&GamePlayManager::hornAudio>()
        .field<&GamePlayManager::BrakeSound>()
        .field<&GamePlayManager::CarHorn>()
        .field<&GamePlayManager::CarEngineStart>()
        .field<&GamePlayManager::TruckStart>()
        .field<&GamePlayManager::Driverlvl_3Pos>()
        .field<&GamePlayManager::TruckDriver>()
        .field<&GamePlayManager::Arrows>();
    b.op<&GamePlayManager::SetVolume>()
        .op<&GamePlayManager::SetSfx>()
        .op<&GamePlayManager::Pause_Button>()
        .op<&GamePlayManager::Resumec_Button>()
        .op<&GamePlayManager::Restart_Button>()
        .op<&GamePlayManager::Home_Home>()
        .op<&GamePlayManager::Next_Button>()
        .op<&GamePlayManager::LevelFail________>()
        .op<&GamePlayManager::LevelComplete_______>()
        .op<&GamePlayManager::ChangeControl>()
        .op<&GamePlayManager::Enter_Driver>()
        .op<&GamePlayManager::Exit_Driver>()
        .op<&GamePlayManager::Engine_StartButton>()
        .op<&GamePlayManager::Race_Press>()
        .op<&GamePlayManager::Race_Release>()
        .op<&GamePlayManager::Brake_Sound>()
        .op<&GamePlayManager::Horn_Sound>();
}

namespace {
constexpr int32_t kReward = 200;

// Stored values and level numbers may be anything a seeded store or an option holds; a sum past
// the int32 range stays at its end.
int32_t saturatingAdd(int32_t a, int32_t b) {
    // The sum is made in 64 bits, where two int32 values cannot overflow: 2147483600 + 200 gives
    // 2147483800, which is clamped to 2147483647.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t(a) + b, INT32_MIN, INT32_MAX));
}

SceneObject& truckPlayer() {
    return *Truck_Collision::Instance->TruckPlayer;
}
SceneObject& onFootCanvas() {
    // Only child 0 is switched with the on-foot controls; the parent also carries the EventSystem
    // that the boarding sequences turn off and on.
    return Truck_Loader::Instance->DriverCanvas_Parrent->requireChild(0);
}
} // namespace

void GamePlayManager::start() {
    engine().time.targetFrameRate = 0;
    Instance = this;
    engine().time.resumeNormalSpeed();
    // The stored choice and the live scheme are reset together. ChangeControl decides from the
    // stored value, so if the two differed its first press would select the scheme already in use.
    Settings::set(progress::control, 0);
    DrivingControls::setScheme(DrivingScheme::Buttons);
    musicVolume = 0.3f;
    RUN_Button->require<ButtonVirtual>().IsPressed = true;
    Ads::destroyBottomLeftBannerIfExists();
    Ads::destroyTopLeftBannerIfExists();
    Ads::showTopRightBanner();
}

void GamePlayManager::update() {
    // Written every frame, so a volume set directly on the source or the listener lasts only until
    // the next update.
    Music->volume = musicVolume;
    AudioListener::volume = SfxVolume;
}

void GamePlayManager::SetVolume(float vol) {
    musicVolume = vol;
}
void GamePlayManager::SetSfx(float vol) {
    SfxVolume = vol;
}

void GamePlayManager::Pause_Button() {
    engine().time.resumeNormalSpeed(); // pausing does not stop time
    BtnTap->play();
    Truck_Loader& reg = *Truck_Loader::Instance;
    // On foot, the on-foot canvas gives way to the driving canvas. In a vehicle the truck's body
    // is made kinematic instead, which holds it still while time runs on.
    if (reg.Driver) {
        onFootCanvas().setActive(false);
        reg.Main_DriveCanvas->setActive(true);
    } else {
        truckPlayer().require<Rigidbody>().setKinematic(true);
    }
    Pause_UI->setActive(true);
}

void GamePlayManager::Resumec_Button() {
    engine().time.resumeNormalSpeed();
    Pause_UI->setActive(false);
    Truck_Loader& reg = *Truck_Loader::Instance;
    // Mirrors Pause_Button branch by branch, so Driver must have the same value as at the pause
    // for the right canvas or body to be restored.
    if (reg.Driver) {
        onFootCanvas().setActive(true);
        reg.Main_DriveCanvas->setActive(false);
    } else {
        truckPlayer().require<Rigidbody>().setKinematic(false);
    }
}

void GamePlayManager::Restart_Button() {
    engine().time.resumeNormalSpeed();
    // level_No is static and outlives the reload, so the same level is selected again.
    engine().loadScene(engine().activeSceneIndex());
}

void GamePlayManager::Home_Home() {
    BtnTap->play();
    engine().time.resumeNormalSpeed();
    engine().loadScene("2nd_Scene");
}

void GamePlayManager::Next_Button() {
    BtnTap->play();
    engine().time.resumeNormalSpeed();
    // Levels up to 9 raise the counter before reloading the same scene, where LM_BranticTruck
    // picks the level from it. Level 10 is the last and goes to the scene Home_Home loads. Any
    // higher number loads nothing.
    if (MenuUI__Managar::level_No <= 9) {
        ++MenuUI__Managar::level_No;
        engine().loadScene(engine().activeSceneIndex());
    } else if (MenuUI__Managar::level_No == 10) {
        engine().loadScene("2nd_Scene");
    }
}

void GamePlayManager::LevelFail________() {
    // Silences the music at the next update(), which copies the field to the source.
    musicVolume = 0;
    getComponent<DrivingControls>()->setEnabled(false); // the on-screen driving buttons
    truckPlayer().setActive(false);
    Fail_UI->setActive(true);
}

void GamePlayManager::LevelComplete_______() {
    musicVolume = 0;
    Complete_UI->setActive(true);
    // The reward and the unlocked level are one commit: a kill between two would pay the level
    // and leave the next one locked.
    std::vector<StoreValue> saved = {
        {progress::Coin, saturatingAdd(Settings::get(progress::Coin), kReward)}};
    if (MenuUI__Managar::Mode_No == 1) {
        Log::info("Mode " + std::to_string(MenuUI__Managar::Mode_No));
        const int32_t next = saturatingAdd(MenuUI__Managar::level_No, 1);
        const int32_t unlocked = Settings::get(progress::levels);
        // Finishing level 4 gives next = 5, written only if the stored value is below 5, so
        // replaying an early level never lowers progress. Once 10 is stored, finishing level 10
        // writes nothing more here.
        if (unlocked < next && unlocked <= 9) saved.push_back({progress::levels, next});
    }
    Settings::setMany(saved);
}

// Switches between the two schemes, keeping store and live scheme in step. A stored value other
// than 0 or 1 leaves both as they are.
void GamePlayManager::ChangeControl() {
    int control = Settings::get(progress::control);
    if (control == 0) {
        Log::info("Switch Control");
        Settings::set(progress::control, 1);
        DrivingControls::setScheme(DrivingScheme::SteeringWheel);
    } else if (control == 1) {
        Settings::set(progress::control, 0);
        DrivingControls::setScheme(DrivingScheme::Buttons);
    }
}

void GamePlayManager::Enter_Driver() {
    startRoutine(Enter_Function());
}
void GamePlayManager::Exit_Driver() {
    startRoutine(Exit_Function());
}

// Hands the view from the on-foot camera rig to the driving camera, then starts the vehicle in
// use: the truck, or in level 3 one of two cars. The driving buttons appear last, once the engine
// has been started and the body released.
void GamePlayManager::Engine_StartButton() {
    Truck_Loader& reg = *Truck_Loader::Instance;
    StartButton->setActive(false);
    reg.Camera_Controller->setActive(false);
    reg.Cam->getComponent<Camera>()->setEnabled(true);
    if (MenuUI__Managar::level_No == 3) {
        // The first start in level 3 takes Cars[0]; clearing the flag below sends later starts to
        // Cars[1].
        if (Load_CarNuumber1) {
            CarEngineStart->play();
            reg.Cars.at(0)->require<VehicleController>().StartEngine();
            reg.Cars.at(0)->require<Rigidbody>().setKinematic(false);
        } else {
            CarEngineStart->play();
            SceneObject& car = *reg.Cars.at(1);
            car.require<VehicleController>().StartEngine();
            car.require<Rigidbody>().setKinematic(false);
            // Enter_Function leaves the driver and Map_Cube alone on this second boarding, so both
            // are moved here.
            reg.Driver_Men->setParent(&car);
            reg.Map_Cube->setParent(
                &Truck_Collision::Instance->Pick_Traielrs.at(2)->requireChild(3));
            reg.Map_Cube->setLocalPosition(Vec3::zero());
            DrivingCamera& cam = *reg.Camera_Distance;
            cam.setAutoFocus(false);
            cam.setDistance(4.8f);
            cam.setHeight(1.67f);
            cam.setPitch(15.5f);
        }
        Load_CarNuumber1 = false;
    } else {
        TruckStart->play();
        VehicleController& vc = truckPlayer().require<VehicleController>();
        vc.setEnabled(true);
        vc.StartEngine();
        // Releases the hold that Exit_Function or a pause puts on the body, so that physics moves
        // the truck again.
        truckPlayer().require<Rigidbody>().setKinematic(false);
    }
    controls_Buttons->setActive(true);
}

void GamePlayManager::Race_Press() {
    // Drag is 0.01 while pressed and 0.2 after release, so the truck loses speed faster once the
    // button is let go.
    truckPlayer().require<Rigidbody>().drag = 0.01f;
    // Makes the brake sound ready again, since Brake_Sound and Delay leave its object inactive.
    BrakeSound->object().setActive(true);
}

void GamePlayManager::Race_Release() {
    truckPlayer().require<Rigidbody>().drag = 0.2f;
}

void GamePlayManager::Brake_Sound() {
    // Level 3 just switches the sound's object off; other levels let it play for a second first.
    if (MenuUI__Managar::level_No == 3) {
        BrakeSound->object().setActive(false);
        return;
    }
    startRoutine(Delay());
}

Routine GamePlayManager::Delay() {
    BrakeSound->play();
    co_await WaitSeconds{1};
    BrakeSound->object().setActive(false);
}

void GamePlayManager::Horn_Sound() {
    if (MenuUI__Managar::level_No == 3)
        CarHorn->play();
    else
        hornAudio->play();
}

} // namespace lh
