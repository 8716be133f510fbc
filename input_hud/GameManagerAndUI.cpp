#include "input_hud/GameManagerAndUI.h"

#include "character/ThirdPersonController.h"
#include "input_hud/FindActiveObject.h"
#include "input_hud/Touchfield.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace lh {

void GameManagerAndUI::start() {
    if (!PlayerCharacter) PlayerCharacter = engine().findObjectOfType<ThirdPersonController>();
    invoke("enable_mobile_panels_controll", 0.1f);
    // The camera touch area exists only on a touch device, so a desktop's mouse never lands on it.
    if (SceneObject* touch = findActiveObjectNamed("Touch")) {
        MobileTouchfield = touch->getComponent<Touchfield>();
        touch->setActive(IsMobile);
    }
}

void GameManagerAndUI::update() {
    if (ControlMobilePanels) MobileUI();
}

void GameManagerAndUI::MobileUI() {
    if (!IsMobile) {
        if (SceneObject* p = MobileUIPanel.get()) p->setActive(false);
        return;
    }
    const ThirdPersonController* c = PlayerCharacter.get();
    bool driving = c && c->IsDriving;
    if (SceneObject* p = MobileButtonsPanel.get()) p->setActive(!driving);
    if (SceneObject* p = MobileButtonsDrivingPanel.get()) p->setActive(driving);
}

void GameManagerAndUI::reflect(TypeBuilder<GameManagerAndUI>& b) {
    b.field<&GameManagerAndUI::PlayerCharacter>()
        .field<&GameManagerAndUI::IsMobile>()
        .field<&GameManagerAndUI::MobileUIPanel>()
        .field<&GameManagerAndUI::MobileButtonsPanel>()
        .field<&GameManagerAndUI::MobileButtonsDrivingPanel>()
        .field<&GameManagerAndUI::MobileTouchfield>()
        .state()
        .field<&GameManagerAndUI::ControlMobilePanels>()
        .state()
        .op<&GameManagerAndUI::MobileUI>()
        .op<&GameManagerAndUI::enable_mobile_panels_controll>();
}

} // namespace lh
