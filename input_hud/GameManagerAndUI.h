#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Vec3.h"

namespace lh {

class Image;
class Text;
class ThirdPersonController;
class Touchfield;

// The HUD manager: the crosshair widened by the weapon's spread, the scope picture, the
// weapon's name and rounds, the eased health bar, the on-screen controls for walking or
// driving, the interaction prompt, and the whole HUD hidden on death or by F2. Its IsMobile
// flag is the system-wide touch-device switch. It writes nothing the character reads, and sets
// a label's text only when it changes, so a steady frame allocates nothing.
class GameManagerAndUI : public Component {
  public:
    Ref<ThirdPersonController> PlayerCharacter; ///< the first active one when the scene sets none
    bool IsMobile = false;                      ///< on-screen controls and touch camera
    bool HiddenAllUiWhenDie = false;            ///< hide All_UI once the character is dead
    bool HiddenUIWhenPressF2 = false;           ///< F2 toggles All_UI
    Ref<SceneObject> All_UI;                    ///< the HUD root
    Ref<SceneObject> MobileUIPanel;             ///< root of all on-screen controls
    Ref<SceneObject> MobileButtonsPanel;        ///< on-screen controls for walking
    Ref<SceneObject> MobileButtonsDrivingPanel; ///< on-screen controls for driving
    bool ShowInteractText = false;
    Ref<Text> InteractText;
    Ref<Touchfield> MobileTouchfield;         ///< the camera touch area, looked up by name
    bool ControlMobilePanels = false;         ///< the panels switch only once the layout settled
    bool ScaleCrosshairWithPrecision = false; ///< the whole crosshair step runs only while set
    bool HiddenWhenDriving = false;           ///< no crosshair while driving, unless aiming
    Ref<Image> Crosshair;
    float CrosshairSensibility = 0.15f; ///< how much the weapon's spread widens the crosshair
    Vec3 CrosshairStartSize;            ///< the crosshair's local scale at the first frame
    float CurrentSize = 0;              ///< uniform crosshair scale
    Ref<Image> Scope;                   ///< the full-screen scope picture
    bool DisplayWeaponInformation = false;
    Ref<Text> WeaponName;
    Ref<Text> BulletsCount;
    bool DisplayHeatlhBar = false;
    Ref<Image> HealthBar; ///< filled: 0..1 shows health 0..100

    void start() override;
    void update() override;
    void ControllCrosshair();
    void DisplayWeaponInfo();
    void DisplayHealth();
    void MobileUI();
    void enable_mobile_panels_controll() { ControlMobilePanels = true; }

    static void reflect(TypeBuilder<GameManagerAndUI>& b);
};

} // namespace lh
