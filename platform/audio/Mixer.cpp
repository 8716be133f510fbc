/*
 * Mixes sound clips into blocks of float samples. Callers only queue commands under a lock; mix()
 * takes the whole queue, applies it in order and then renders, so a change is heard from the next
 * block on. Voices and master volume are used by mix() without the lock, so two calls of mix()
 * must not overlap.
 */
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace lh {

namespace {

float unit(float v) {
    // NaN is the one value unequal to itself; it becomes silence.
    return v == v ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}
// Below a twentieth of its speed a clip is inaudible anyway; above four it only aliases.
float speed(float pitch) {
    // Zero, negative and NaN pitches give 0, which render() treats as a pause.
    return pitch == pitch && pitch > 0 ? std::clamp(pitch, 0.05f, 4.0f) : 0.0f;
}

} // namespace

Mixer::Mixer(int sampleRate) : rate_(sampleRate > 0 ? sampleRate : 44100) {
    queued_.reserve(64);
    taken_.reserve(64);
    voices_.reserve(64);
}

void Mixer::push(Command c) {
    std::lock_guard g(lock_);
    queued_.push_back(std::move(c));
}

void Mixer::play(VoiceId id, std::shared_ptr<const SoundClip> clip, float volume, float pitch,
                 bool loop) {
    // An empty clip never becomes a voice, so render() can count on at least one sample.
    if (!clip || clip->samples.empty()) return;
    push({Op::Play, id, std::move(clip), unit(volume), speed(pitch), loop});
}

void Mixer::oneShot(std::shared_ptr<const SoundClip> clip, float volume, float pitch) {
    // Id 0 matches no voice in apply(), so one-shots overlap freely and neither set() nor stop()
    // reaches them.
    play(0, std::move(clip), volume, pitch, false);
}

void Mixer::set(VoiceId id, float volume, float pitch) {
    push({Op::Set, id, nullptr, unit(volume), speed(pitch)});
}

void Mixer::stop(VoiceId id) {
    push({Op::Stop, id, nullptr});
}

void Mixer::setMasterVolume(float volume) {
    push({Op::Master, 0, nullptr, unit(volume)});
}

void Mixer::apply(Command& c) {
    auto same = [&](const Voice& v) { return c.id != 0 && v.id == c.id; };
    switch (c.op) {
    case Op::Play:
        // Playing an id again replaces its voice and starts from the beginning.
        std::erase_if(voices_, same);
        voices_.push_back({c.id, std::move(c.clip), 0, c.volume, c.pitch, c.loop});
        break;
    case Op::Set:
        for (Voice& v : voices_)
            if (same(v)) v.volume = c.volume, v.pitch = c.pitch;
        break;
    case Op::Stop:
        std::erase_if(voices_, same);
        break;
    case Op::Master:
        master_ = c.volume;
        break;
    }
}

bool Mixer::render(Voice& v, float* out, int frames, int channels) const {
    const std::vector<float>& s = v.clip->samples;
    const double n = double(s.size());
    // Clip samples per output frame: a 22050 Hz clip at pitch 1 into 44100 Hz advances 0.5.
    const double step = double(v.pitch) * double(v.clip->sampleRate) / double(rate_);
    const float gain = v.volume * master_;
    if (step <= 0) return true; // a held voice keeps its place
    for (int f = 0; f < frames; ++f) {
        const size_t i = size_t(v.position);
        const float frac = float(v.position - double(i));
        const size_t j = i + 1 < s.size() ? i + 1 : 0;
        // Past the last sample, a loop blends into its first one and any other clip into silence.
        const float next = (j == 0 && !v.loop) ? 0.0f : s[j];
        const float x = (s[i] + (next - s[i]) * frac) * gain;
        for (int c = 0; c < channels; ++c)
            out[f * channels + c] += x;
        v.position += step;
        if (v.position >= n) {
            if (!v.loop) return false;
            // Keeps the overshoot so the loop stays in time: 100.5 in a clip of 100 samples
            // becomes 0.5.
            v.position = std::fmod(v.position, n);
        }
    }
    return true;
}

void Mixer::mix(float* out, int frames, int channels) {
    {
        std::lock_guard g(lock_);
        // The lock covers just the swap, so callers never wait for the rendering.
        taken_.swap(queued_);
    }
    for (Command& c : taken_)
        apply(c);
    // Must be empty before the next swap, or these commands would return to the queue.
    taken_.clear();
    std::fill(out, out + size_t(frames) * size_t(channels), 0.0f);
    // The test itself does the mixing, once per voice, and drops those that have ended.
    std::erase_if(voices_, [&](Voice& v) { return !render(v, out, frames, channels); });
    for (float* p = out; p != out + size_t(frames) * size_t(channels); ++p)
        *p = std::clamp(*p, -1.0f, 1.0f);
}

} // namespace lh
