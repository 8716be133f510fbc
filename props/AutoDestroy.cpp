/*
 * Schedules the removal of its object once, when start runs.
 */
#include "props/AutoDestroy.h"

#include "platform/core/Engine.h"

namespace lh {

void AutoDestroy::start() {
    engine().destroy(object(), SecondsToDestroy);
}

} // namespace lh
