#pragma once

#include "platform/core/Component.h"

namespace lh {

class ThirdPersonController;

// Restarts the scene when the player dies (after a delay) or on P, and quits on Escape. The
// keys are read from the keyboard itself, whatever the input bindings say.
class SceneController : public Component {
  public:
    Ref<ThirdPersonController> pl;
    bool ResetLevelWhenPlayerDie = false;
    float SecondsToReset = 4; ///< s from the player's death to the reload
    bool ExitGameWhenPressEsc = false;
    bool ResetLevelWhenPressP = false;

    void start() override;
    void update() override;
    // Reloads the active scene by its name.
    void ResetLevel();

    static void reflect(TypeBuilder<SceneController>& b) {
        b.field<&SceneController::pl>()
            .state()
            .field<&SceneController::ResetLevelWhenPlayerDie>()
            .field<&SceneController::SecondsToReset>()
            .unit("s")
            .field<&SceneController::ExitGameWhenPressEsc>()
            .field<&SceneController::ResetLevelWhenPressP>();
        b.op<&SceneController::ResetLevel>();
    }
};

} // namespace lh
