/*
 * Polls the keyboard and the player's state each frame to quit or to reload the active scene, at
 * once on P or delayed after a death.
 */
#include "props/SceneController.h"

#include "character/ThirdPersonController.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/services/App.h"

namespace lh {

void SceneController::start() {
    pl = engine().findObjectOfType<ThirdPersonController>();
}

void SceneController::update() {
    if (Input::getKeyDown("Escape") && ExitGameWhenPressEsc) App::quit();
    if (Input::getKeyDown("P") && ResetLevelWhenPressP) ResetLevel();
    const ThirdPersonController* p = pl.get();
    // IsDead can stay true for many frames; the isInvoking test keeps one pending reload instead
    // of scheduling another each frame.
    if (p && p->IsDead && !isInvoking("ResetLevel") && ResetLevelWhenPlayerDie)
        invoke("ResetLevel", SecondsToReset);
}

void SceneController::ResetLevel() {
    engine().loadScene(engine().activeSceneName());
}

} // namespace lh
