/*
 * Flips the target's own active flag on each press of Tab; without a target nothing happens.
 */
#include "input_hud/HideUI.h"

#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"

namespace lh {

void HideUI::update() {
    if (!Input::getKeyDown("Tab")) return;
    if (SceneObject* t = target.get()) t->setActive(!t->activeSelf());
}

} // namespace lh
