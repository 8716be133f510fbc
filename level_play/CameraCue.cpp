/*
 * Follows its object's enable and disable hooks; an unset camera is ignored.
 */
#include "level_play/CameraCue.h"

namespace lh {

void CameraCue::onEnable() {
    if (Camera* c = camera.get()) c->setEnabled(true);
}

void CameraCue::onDisable() {
    if (Camera* c = camera.get(); c && !keep) c->setEnabled(false);
}

} // namespace lh
