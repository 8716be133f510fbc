#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/audio/AudioServer.h"
#include "platform/audio/Mixer.h"

namespace lh {

// The audible server: sources' sounds go to a mixer that a device drains (or nothing does, when
// there is no device: the game runs silent). Clips are `<soundsDir>/<name>.wav`, read at first
// use; a missing or bad one is logged once and plays nothing. Each frame the playing sources'
// volume and pitch, and the listener's volume, reach the mixer, so a slider or an engine's
// revs are heard as they change.
class MixerAudio final : public AudioServer {
  public:
    MixerAudio(std::string soundsDir, int sampleRate);
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    // The device that drains the mixer, closed (and so no longer calling it) before it goes.
    void setDevice(std::function<void()> close) { closeDevice_ = std::move(close); }

    Mixer& mixer() { return mixer_; }
    // The player's levels over the scene's volumes: music for clips named "..._music", effects
    // for every other clip. 0..1, from the next frame.
    void setVolumes(float music, float effects);
    // The clip of that name, or null (logged once) when its file is missing or bad.
    std::shared_ptr<const SoundClip> clip(const std::string& name);

    void play(const AudioSource& s) override;
    void playOneShot(const AudioSource& s, std::string_view clip) override;
    void stop(const AudioSource& s) override;
    void silence(const AudioSource& s) override { stop(s); }
    void componentRemoved(Component& c) override;
    void render() override;

  private:
    struct Playing {
        Mixer::VoiceId id;
        const AudioSource* source;
        float volume, pitch; ///< as last sent to the mixer
    };

    std::string dir_;
    Mixer mixer_;
    std::unordered_map<std::string, std::shared_ptr<const SoundClip>> clips_;
    float levelOf(const std::string& clip) const;

    std::map<const Component*, Playing> playing_; // keyed by the source as a component
    Mixer::VoiceId next_ = 1;
    float master_ = -1;
    float music_ = 1, effects_ = 1;
    bool levelsChanged_ = false;
    std::function<void()> closeDevice_;
};

} // namespace lh
