/*
 * Shows the chosen level number and ends a failed run by stopping scaled time before the fail
 * panel opens.
 */
#include "level_play/Level_NO_Script.h"

#include "game_flow/MenuUI__Managar.h"
#include "level_play/GamePlayManager.h"
#include "platform/core/Engine.h"

namespace lh {

void Level_NO_Script::start() {
    // TruckFailWatch checks nothing until this is set.
    Instance = this;
    levelNo->text = " " + std::to_string(MenuUI__Managar::level_No);
}

Routine Level_NO_Script::loadFail() {
    engine().time.timeScale = 0;
    GamePlayManager::Instance->LevelFail________();
    co_await WaitSeconds{2.1f};
}

} // namespace lh
