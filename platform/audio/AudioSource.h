#pragma once

#include <string>

#include "platform/core/Component.h"

namespace lh {

// A sound emitter, heard through the audio server while it runs (on an active object, enabled):
// play, a one-shot and stop on a source that is not running do nothing.
class AudioSource : public Component {
  public:
    float volume = 1; ///< 0..1
    float pitch = 1;
    std::string clip; ///< clip name
    bool loop = false;
    bool playOnAwake = true; ///< plays each time the object becomes active
    bool isPlaying = false;  ///< without clip lengths a played clip counts as playing until stopped

    void onEnable() override;
    void onDisable() override;

    void play();
    // Plays `oneShot` (or the own clip when empty) over whatever is playing; isPlaying is
    // untouched.
    void playOneShot(std::string oneShot);
    void stop();

    static void reflect(TypeBuilder<AudioSource>& b) {
        b.field<&AudioSource::volume>()
            .range(0, 1)
            .field<&AudioSource::pitch>()
            .field<&AudioSource::clip>()
            .field<&AudioSource::loop>()
            .field<&AudioSource::playOnAwake>()
            .field<&AudioSource::isPlaying>()
            .state();
        b.op<&AudioSource::play>().op<&AudioSource::playOneShot>().op<&AudioSource::stop>();
    }
};

} // namespace lh
