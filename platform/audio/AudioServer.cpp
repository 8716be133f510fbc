/*
 * Finds the engine's audio server and, for headless runs, writes play, one-shot and stop calls to
 * the engine's service record instead of making sound.
 */
#include "platform/audio/AudioServer.h"

#include <stdexcept>
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"

namespace lh {

AudioServer& AudioServer::current() {
    // Looked up on every call, so it follows whichever engine is current.
    AudioServer* s = engine().servers().audio;
    if (!s) throw std::logic_error("the engine has no audio server (not built by the bootstrap)");
    return *s;
}

void RecordingAudio::play(const AudioSource& s) {
    engine().services.record("audio", "play", s.object().path());
}

void RecordingAudio::playOneShot(const AudioSource& s, std::string_view clip) {
    // One space separates the object path from the clip name.
    engine().services.record("audio", "playOneShot", s.object().path() + " " + std::string(clip));
}

void RecordingAudio::stop(const AudioSource& s) {
    engine().services.record("audio", "stop", s.object().path());
}

} // namespace lh
