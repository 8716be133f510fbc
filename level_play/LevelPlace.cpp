/*
 * Moves the object to the pose of the spot levelEntry() picks for the chosen level, or hides it
 * when there is none.
 */
#include "level_play/LevelPlace.h"

#include "game_flow/MenuUI__Managar.h"
#include "level_play/LevelShot.h"
#include "platform/core/Engine.h"

namespace lh {

void LevelPlace::start() {
    if (!levelEntry(at, MenuUI__Managar::level_No)) object().setActive(false);
}

void LevelPlace::place() {
    SceneObject* spot = levelEntry(at, MenuUI__Managar::level_No);
    if (!spot) return;
    SceneObject& self = object();
    // The spot's transform is applied to the offset, so it turns with the spot.
    self.setPosition(spot->transformPoint(offset));
    self.setRotation(spot->rotation());
}

} // namespace lh
