/*
 * Checks the truck's height and tilt on each update and starts the fail routine once.
 */
#include "level_play/TruckFailWatch.h"

#include "level_play/Level_NO_Script.h"
#include "platform/core/Engine.h"

namespace lh {

void TruckFailWatch::update() {
    if (failed || !Level_NO_Script::Instance) return;
    SceneObject& truck = object();
    // Up y is 1 upright and 0 on a side, so 0.3 means about 73 degrees of tilt; one frame back
    // above it restarts the count.
    overturnedFor = truck.up().y < overturnedUp ? overturnedFor + engine().time.deltaTime() : 0;
    if (truck.position().y < fallHeight || overturnedFor >= overturnSeconds) {
        failed = true;
        Level_NO_Script& label = *Level_NO_Script::Instance;
        label.startRoutine(label.loadFail());
    }
}

} // namespace lh
