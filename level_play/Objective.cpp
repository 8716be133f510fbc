/*
 * After a short wait, fills the panel with the chosen level's instruction, gives TextTypeWritter
 * the same text and later shows the close button.
 */
#include "level_play/Objective.h"
#include "platform/core/Engine.h"

#include "game_flow/MenuUI__Managar.h"
#include "level_play/TextTypeWritter.h"
#include "platform/core/SceneObject.h"

namespace lh {

void Objective::start() {
    startRoutine(ShowObjective());
}

Routine Objective::ShowObjective() {
    co_await WaitSeconds{0.1f};
    Instance = this;
    int level = MenuUI__Managar::level_No;
    if (level >= 1 && level <= 10) {
        // Level 1 reads entry 0; at() throws when the list is too short for the level.
        std::string text = " " + Instructions.at(size_t(level - 1));
        ObjectiveText->text = text;
        TextTypeWritter::Instance->m_text = text;
    }
    co_await WaitSeconds{4};
    OK_DoneButton->setActive(true);
}

void Objective::OKDone() {
    object().setActive(false);
}

} // namespace lh
