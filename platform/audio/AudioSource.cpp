#include "platform/audio/AudioSource.h"

#include "platform/core/Engine.h"

namespace lh {

void AudioSource::onEnable() {
    if (playOnAwake) play();
}

void AudioSource::onDisable() {
    isPlaying = false;
}

void AudioSource::play() {
    isPlaying = true;
    engine().services.record("audio", "play", object().path());
}

void AudioSource::playOneShot(std::string oneShot) {
    engine().services.record("audio", "playOneShot",
                             object().path() + " " + (oneShot.empty() ? clip : oneShot));
}

void AudioSource::stop() {
    isPlaying = false;
    engine().services.record("audio", "stop", object().path());
}

} // namespace lh
