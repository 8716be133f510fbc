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
        b.field<&Instance>().field<&level_No>().field<&BranticTruck_No>().field<&Mode_No>();
        b.field<&MenuUI__Managar::Main_Panel>()
            .required()
            .field<&MenuUI__Managar::Truck_S_Panel>()
            .required()
            .field<&MenuUI__Managar::Levels_Panel>()
            .required()
            .field<&MenuUI__Managar::Loading_Screen>()
            .required()
            .field<&MenuUI__Managar::Quit_Panel>()
            .required()
            .field<&MenuUI__Managar::Mode_Panel>()
            .required()
            .field<&MenuUI__Managar::BranticTruck1>()
            .field<&MenuUI__Managar::BranticTruck2>()
            .field<&MenuUI__Managar::BranticTruck3>()
            .field<&MenuUI__Managar::BtnTapSound>()
            .field<&MenuUI__Managar::Music>()
            .field<&MenuUI__Managar::musicVolume>()
            .range(0, 1)
            .field<&MenuUI__Managar::SFX>()
            .field<&MenuUI__Managar::DoneButton>()
            .field<&MenuUI__Managar::Purchase_Button>()
            .field<&MenuUI__Managar::No_Money>()
            .field<&MenuUI__Managar::PurchasedMsg>()
            .field<&MenuUI__Managar::Truck_Spawn_Position>()
            .field<&MenuUI__Managar::Truck_Price>()
            .field<&MenuUI__Managar::EarningCoins>()
            .field<&MenuUI__Managar::Scene_Cameras>()
            .field<&MenuUI__Managar::TruckMat>()
            .field<&MenuUI__Managar::TruckTature>();
        b.op<&MenuUI__Managar::updatevolume>()
            .op<&MenuUI__Managar::updateAudioListner>()
            .op<&MenuUI__Managar::Functions_Buttons>()
            .op<&MenuUI__Managar::Modeselection>()
            .op<&MenuUI__Managar::Levels_Selection>()
            .op<&MenuUI__Managar::ExitSelection>()
            .op<&MenuUI__Managar::Brantic_truckSelection>()
            .op<&MenuUI__Managar::Truck_1Button>()
            .op<&MenuUI__Managar::Truck_2Button>()
            .op<&MenuUI__Managar::Truck_3Button>()
            .op<&MenuUI__Managar::Purchased_Method>()
            .op<&MenuUI__Managar::successLoad>()
            .op<&MenuUI__Managar::NotEnoughLoad>()
            .op<&MenuUI__Managar::GM_Laod>();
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
