#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioServer.h"
#include "platform/core/Engine.h"

namespace lh {

void AudioSource::onEnable() {
    if (playOnAwake) play();
}

void AudioSource::onDisable() {
    isPlaying = false;
    if (AudioServer* a = engine().servers().audio) a->silence(*this);
}

// A source that is not running plays nothing: an inactive object or a disabled component is
// silent, and nothing is recorded for it.
void AudioSource::play() {
    if (!isActiveAndEnabled()) return;
    isPlaying = true;
    AudioServer::current().play(*this);
}

void AudioSource::playOneShot(std::string oneShot) {
    if (!isActiveAndEnabled()) return;
    AudioServer::current().playOneShot(*this, oneShot.empty() ? clip : oneShot);
}

void AudioSource::stop() {
    isPlaying = false;
    if (isActiveAndEnabled()) AudioServer::current().stop(*this);
}

} // namespace lh
