#pragma once

#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"

namespace lh {

// The controller of a level run: its panels, volumes, truck buttons and the ways out of it.
class GamePlayManager : public Component {
  public:
    Ref<SceneObject> Pause_UI;
    Ref<SceneObject> Fail_UI;
    Ref<SceneObject> Complete_UI;
    Ref<SceneObject> controls_Buttons; ///< the truck's on-screen driving controls
    Ref<SceneObject> RUN_Button;       ///< carries the on-foot run ButtonVirtual
    bool Load_CarNuumber1 = true;      ///< level 3: the first car has not been started yet
    static inline Ref<GamePlayManager> Instance;
    Ref<SceneObject> Dark_Screen; ///< black cover of boarding and cargo loading
    Ref<SceneObject> DarkScreen2; ///< black cover of the intro
    Ref<SceneObject> InstructionPanel;
    Ref<SceneObject> StartButton; ///< engine start
    Ref<AudioSource> Music;
    Ref<AudioSource> BtnTap;
    float musicVolume = 0.2f;
    float SfxVolume = 1;
    Ref<AudioSource> hornAudio;
    Ref<AudioSource> BrakeSound;
    Ref<AudioSource> CarHorn;
    Ref<AudioSource> CarEngineStart;
    Ref<AudioSource> TruckStart;
    Ref<SceneObject> Driverlvl_3Pos;
    Ref<SceneObject> TruckDriver; ///< driver figure in the cab
    std::vector<Ref<SceneObject>> Arrows;

    void start() override;
    void update() override;

    void SetVolume(float vol);
    void SetSfx(float vol);
    void Pause_Button();
    void Resumec_Button();
    void Restart_Button();
    void Home_Home();
    void Next_Button();
    void LevelFail________();
    void LevelComplete_______();
    void ChangeControl();
    void Enter_Driver();
    void Exit_Driver();
    void Engine_StartButton();
    void Race_Press();
    void Race_Release();
    void Brake_Sound();
    void Horn_Sound();

    Routine Delay();          ///< brake sound for one second
    Routine Enter_Function(); ///< boarding, behind a 2 s cover
    Routine Exit_Function();  ///< leaving, behind a 2 s cover

    static void reflect(TypeBuilder<GamePlayManager>& b);
};

} // namespace lh
