// One device buffer (1024 stereo frames at 44100 Hz, about 23 ms of sound) mixed from a number of
// voices at uneven pitches, with a volume change queued for each voice every buffer as the game
// sends them; the mix must take a small fraction of the buffer's time and allocate nothing.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/AllocCounter.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/SoundClip.h"

namespace {

void MixerBuffer(benchmark::State& state) {
    const int voices = int(state.range(0));
    auto clip = std::make_shared<lh::SoundClip>();
    clip->sampleRate = 22050;
    clip->samples.assign(22050, 0.01f);
    std::shared_ptr<const lh::SoundClip> shared = clip;
    lh::Mixer m(44100);
    for (int v = 1; v <= voices; ++v)
        m.play(lh::Mixer::VoiceId(v), shared, 0.5f, 0.8f + 0.05f * float(v), true);
    std::vector<float> out(1024 * 2);
    m.mix(out.data(), 1024, 2);
    float volume = 0.5f;
    countAllocationsPerStep(state, "allocs/buffer", [&] {
        volume = volume > 0.9f ? 0.5f : volume + 0.01f;
        for (int v = 1; v <= voices; ++v)
            m.set(lh::Mixer::VoiceId(v), volume, 1.0f);
        m.mix(out.data(), 1024, 2);
        benchmark::DoNotOptimize(out.data());
    });
}
BENCHMARK(MixerBuffer)->Arg(4)->Arg(16)->Arg(32);

} // namespace
