#pragma once

#include <string>
#include <vector>

#include "game_flow/ExternalPages.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/ui/Text.h"

namespace lh {

// The menu controller. Its class-wide fields are the selections carried from the menu into play;
// they live as long as the process and are never stored.
//
// Its operations are bound to the menu's buttons and sliders; the command operations take fixed,
// case-sensitive command strings and ignore any other string (without the tap sound).
class MenuUI__Managar : public Component {
  public:
    static inline Ref<MenuUI__Managar> Instance;
    static inline int level_No = 0;        ///< level being played, 1..10
    static inline int BranticTruck_No = 0; ///< truck shown in the showroom, 1..3
    static inline int Mode_No = 0;         ///< 0 until "ModeOne" is chosen, then 1

    Ref<SceneObject> Main_Panel;
    Ref<SceneObject> Truck_S_Panel; ///< the showroom
    Ref<SceneObject> Levels_Panel;
    Ref<SceneObject> Loading_Screen;
    Ref<SceneObject> Quit_Panel;
    Ref<SceneObject> Mode_Panel;
    Ref<SceneObject> BranticTruck1;
    Ref<SceneObject> BranticTruck2;
    Ref<SceneObject> BranticTruck3;
    Ref<AudioSource> BtnTapSound;
    Ref<AudioSource> Music;
    float musicVolume = 0.2f; ///< applied to Music every frame
    float SFX = 1;            ///< applied to the listener every frame
    Ref<SceneObject> DoneButton;
    Ref<SceneObject> Purchase_Button;
    Ref<SceneObject> No_Money;
    Ref<SceneObject> PurchasedMsg;
    Ref<SceneObject> Truck_Spawn_Position;
    Ref<Text> Truck_Price;                       ///< its parent object is the price tag
    std::vector<Ref<Text>> EarningCoins;         ///< four coin labels
    std::vector<Ref<SceneObject>> Scene_Cameras; ///< menu camera, showroom camera
    MaterialRef TruckMat;
    std::vector<std::string> TruckTature; ///< entry n - 1 is truck n's texture

    static constexpr int kCoinLabels = 4;
    static constexpr int kTrucks = 3;

    void start() override;
    void update() override;

    void updatevolume(float volume);
    void updateAudioListner(float volume);
    void Functions_Buttons(std::string value);
    void Modeselection(std::string value);
    void Levels_Selection(std::string value);
    void ExitSelection(std::string value);
    void Brantic_truckSelection(std::string value);
    void Truck_1Button();
    void Truck_2Button();
    void Truck_3Button();
    void Purchased_Method();

    Routine successLoad();
    Routine NotEnoughLoad();
    Routine GM_Laod();

    static void reflect(TypeBuilder<MenuUI__Managar>& b) {
        b.field("Instance", &Instance)
            .field("level_No", &level_No)
            .field("BranticTruck_No", &BranticTruck_No)
            .field("Mode_No", &Mode_No);
        b.field("Main_Panel", &MenuUI__Managar::Main_Panel)
            .field("Truck_S_Panel", &MenuUI__Managar::Truck_S_Panel)
            .field("Levels_Panel", &MenuUI__Managar::Levels_Panel)
            .field("Loading_Screen", &MenuUI__Managar::Loading_Screen)
            .field("Quit_Panel", &MenuUI__Managar::Quit_Panel)
            .field("Mode_Panel", &MenuUI__Managar::Mode_Panel)
            .field("BranticTruck1", &MenuUI__Managar::BranticTruck1)
            .field("BranticTruck2", &MenuUI__Managar::BranticTruck2)
            .field("BranticTruck3", &MenuUI__Managar::BranticTruck3)
            .field("BtnTapSound", &MenuUI__Managar::BtnTapSound)
            .field("Music", &MenuUI__Managar::Music)
            .field("musicVolume", &MenuUI__Managar::musicVolume)
            .field("SFX", &MenuUI__Managar::SFX)
            .field("DoneButton", &MenuUI__Managar::DoneButton)
            .field("Purchase_Button", &MenuUI__Managar::Purchase_Button)
            .field("No_Money", &MenuUI__Managar::No_Money)
            .field("PurchasedMsg", &MenuUI__Managar::PurchasedMsg)
            .field("Truck_Spawn_Position", &MenuUI__Managar::Truck_Spawn_Position)
            .field("Truck_Price", &MenuUI__Managar::Truck_Price)
            .field("EarningCoins", &MenuUI__Managar::EarningCoins)
            .field("Scene_Cameras", &MenuUI__Managar::Scene_Cameras)
            .field("TruckMat", &MenuUI__Managar::TruckMat)
            .field("TruckTature", &MenuUI__Managar::TruckTature);
        b.op("updatevolume", &MenuUI__Managar::updatevolume)
            .op("updateAudioListner", &MenuUI__Managar::updateAudioListner)
            .op("Functions_Buttons", &MenuUI__Managar::Functions_Buttons)
            .op("Modeselection", &MenuUI__Managar::Modeselection)
            .op("Levels_Selection", &MenuUI__Managar::Levels_Selection)
            .op("ExitSelection", &MenuUI__Managar::ExitSelection)
            .op("Brantic_truckSelection", &MenuUI__Managar::Brantic_truckSelection)
            .op("Truck_1Button", &MenuUI__Managar::Truck_1Button)
            .op("Truck_2Button", &MenuUI__Managar::Truck_2Button)
            .op("Truck_3Button", &MenuUI__Managar::Truck_3Button)
            .op("Purchased_Method", &MenuUI__Managar::Purchased_Method)
            .op("successLoad", &MenuUI__Managar::successLoad)
            .op("NotEnoughLoad", &MenuUI__Managar::NotEnoughLoad)
            .op("GM_Laod", &MenuUI__Managar::GM_Laod);
    }

  private:
    void showTruck(int n);
    void tap();
    void paintTruck(int n);
    void showPriceTag(bool on);
    void showDoneButton(bool owned);
    void reportSceneFaults();

    ExternalPages pages_;
};

} // namespace lh
