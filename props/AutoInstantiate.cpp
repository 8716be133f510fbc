#include "props/AutoInstantiate.h"

#include "platform/core/Engine.h"

namespace lh {

void AutoInstantiate::start() {
    if (Repeat)
        invokeRepeating("InstantiatePrefab", TimeToSpawn, RepeatingTime);
    else
        invoke("InstantiatePrefab", TimeToSpawn);
}

void AutoInstantiate::InstantiatePrefab() {
    // Delayed calls outlive a deactivation; a spawner spawns only while it is active.
    if (!object().activeInHierarchy()) return;
    engine().instantiate(Prefab, object().position(), object().rotation());
}

} // namespace lh
