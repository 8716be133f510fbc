#pragma once

#include <string_view>

#include "platform/core/Module.h"

namespace lh {

class AudioSource;

// The sound output. Sources call it only while they run (an active object, the component
// enabled), so what reaches it is what a player hears.
class AudioServer : public Module {
  public:
    // The current engine's server; throws std::logic_error when it has none.
    static AudioServer& current();

    virtual void play(const AudioSource& s) = 0;
    virtual void playOneShot(const AudioSource& s, std::string_view clip) = 0;
    virtual void stop(const AudioSource& s) = 0;
    // The source stopped running (disabled, deactivated, destroyed): its sound ends unheard.
    virtual void silence(const AudioSource& s) = 0;
};

// The headless output: every call a player would hear is recorded as an "audio" service call
// whose detail is the source's object path (and the clip of a one-shot).
class RecordingAudio final : public AudioServer {
  public:
    void play(const AudioSource& s) override;
    void playOneShot(const AudioSource& s, std::string_view clip) override;
    void stop(const AudioSource& s) override;
    void silence(const AudioSource&) override {}
};

} // namespace lh
