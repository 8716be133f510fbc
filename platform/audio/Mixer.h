#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/SoundClip.h"

namespace lh {

// Sums the playing voices into an interleaved float buffer. The game thread queues commands; the
// audio thread applies them at the start of each mix, so a voice never changes mid-buffer and the
// game never waits on more than the queue's lock.
class Mixer {
  public:
    using VoiceId = uint32_t; ///< 0 is reserved for one-shots, which nothing addresses later

    explicit Mixer(int sampleRate);

    // Game thread. Playing an id that plays restarts it from the beginning.
    void play(VoiceId id, std::shared_ptr<const SoundClip> clip, float volume, float pitch,
              bool loop);
    void oneShot(std::shared_ptr<const SoundClip> clip, float volume, float pitch);
    void set(VoiceId id, float volume, float pitch);
    void stop(VoiceId id);
    void setMasterVolume(float volume);

    // Audio thread: overwrites `frames` frames of `channels` interleaved samples.
    void mix(float* out, int frames, int channels);

    int sampleRate() const { return rate_; }
    size_t voiceCount() const { return voices_.size(); } ///< audio side, after the last mix

  private:
    enum class Op { Play, Set, Stop, Master };
    struct Command {
        Op op;
        VoiceId id = 0;
        std::shared_ptr<const SoundClip> clip;
        float volume = 1, pitch = 1;
        bool loop = false;
    };
    struct Voice {
        VoiceId id;
        std::shared_ptr<const SoundClip> clip;
        double position = 0; ///< in the clip's samples
        float volume = 1, pitch = 1;
        bool loop = false;
    };

    void push(Command c);
    void apply(Command& c);
    // Adds one voice into `out`; false once a clip that does not loop has ended.
    bool render(Voice& v, float* out, int frames, int channels) const;

    int rate_;
    std::mutex lock_;
    std::vector<Command> queued_;
    std::vector<Command>
        taken_; // audio side; swapped with queued_ so neither thread allocates often
    std::vector<Voice> voices_;
    float master_ = 1;
};

} // namespace lh
