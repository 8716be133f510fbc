#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace lh {

class ThirdPersonController;
class Touchfield;

// The HUD manager. Its IsMobile flag is the system-wide touch-device switch; it shows the
// on-screen controls for walking or for driving.
class GameManagerAndUI : public Component {
  public:
    Ref<ThirdPersonController> PlayerCharacter; ///< the first active one when the scene sets none
    bool IsMobile = false;                      ///< on-screen controls and touch camera
    Ref<SceneObject> MobileUIPanel;             ///< root of all on-screen controls
    Ref<SceneObject> MobileButtonsPanel;        ///< on-screen controls for walking
    Ref<SceneObject> MobileButtonsDrivingPanel; ///< on-screen controls for driving
    Ref<Touchfield> MobileTouchfield;           ///< the camera touch area, looked up by name
    bool ControlMobilePanels = false;           ///< the panels switch only once the layout settled

    void start() override;
    void update() override;
    void MobileUI();
    void enable_mobile_panels_controll() { ControlMobilePanels = true; }

    static void reflect(TypeBuilder<GameManagerAndUI>& b);
};

} // namespace lh
