/*
 * Follows the speed and engine state of a VehicleController and passes them to an AudioSource as
 * pitch and play or stop. Both are looked up once in start, and update does nothing while either
 * is gone.
 */
#include "platform/vehicle_package/EngineSound.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/core/SceneObject.h"
#include "platform/vehicle_package/VehicleController.h"

namespace lh {

void EngineSound::start() {
    source_ = object().getComponent<AudioSource>();
    vehicle_ = object().getComponentInParent<VehicleController>();
}

// Half of the top speed gives 0.7 + 0.9 * 0.5 = 1.15 with the defaults. The floor of 1 m/s avoids
// dividing by zero.
float EngineSound::pitchAt(float speed, float topSpeed) const {
    float t = std::clamp(std::abs(speed) / std::max(topSpeed, 1.0f), 0.0f, 1.0f);
    return idlePitch + (topPitch - idlePitch) * t;
}

void EngineSound::update() {
    AudioSource* s = source_.get();
    VehicleController* v = vehicle_.get();
    if (!s || !v) return;
    s->pitch = pitchAt(v->speed, v->settings.topSpeed);
    const bool running = v->engineRunning && v->enabled() && v->object().activeInHierarchy();
    // Acts only on a change of state, so a playing sound is not started again each frame.
    if (running && !s->isPlaying) s->play();
    if (!running && s->isPlaying) s->stop();
}

void EngineSound::onDisable() {
    if (AudioSource* s = source_.get(); s && s->isPlaying) s->stop();
}

void EngineSound::reflect(TypeBuilder<EngineSound>& b) {
    b.field<&EngineSound::idlePitch>().range(0.1f, 4).field<&EngineSound::topPitch>().range(0.1f,
                                                                                            4);
    b.needs<AudioSource>();
}

} // namespace lh
