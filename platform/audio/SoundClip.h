#pragma once

#include <vector>

namespace lh {

// A decoded sound: mono samples in -1..1 at their own rate. The mixer resamples it to the
// device's rate, so clips need not share one.
struct SoundClip {
    int sampleRate = 44100;
    std::vector<float> samples;

    float seconds() const { return sampleRate > 0 ? float(samples.size()) / float(sampleRate) : 0; }
};

} // namespace lh
