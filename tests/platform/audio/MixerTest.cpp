#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio/Mixer.h"
#include "platform/audio/SoundClip.h"

namespace lh::test {
namespace {

std::shared_ptr<const SoundClip> clipOf(std::vector<float> s, int rate = 100) {
    return std::make_shared<const SoundClip>(SoundClip{rate, std::move(s)});
}

// The left channel of `frames` stereo frames; the test checks the right one matches it.
std::vector<float> mixed(Mixer& m, int frames) {
    std::vector<float> out(size_t(frames) * 2, 99.0f);
    m.mix(out.data(), frames, 2);
    std::vector<float> left;
    for (int f = 0; f < frames; ++f) {
        EXPECT_EQ(out[size_t(f) * 2], out[size_t(f) * 2 + 1]) << "frame " << f;
        left.push_back(out[size_t(f) * 2]);
    }
    return left;
}

void expectNear(const std::vector<float>& got, const std::vector<float>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-5f) << what << ", frame " << i;
}

// Resampling: the clip's rate against the device's and the pitch set how far each output frame
// steps through the clip, reading between samples linearly.
TEST(Mixer, StepsThroughAClipByPitchAndRates) {
    const std::vector<float> ramp = {0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f};
    struct Case {
        const char* what;
        int clipRate, deviceRate;
        float pitch;
        std::vector<float> want;
    } cases[] = {
        {"same rate", 100, 100, 1, {0, 0.1f, 0.2f, 0.3f}},
        {"half pitch reads between samples", 100, 100, 0.5f, {0, 0.05f, 0.1f, 0.15f}},
        {"double pitch skips samples", 100, 100, 2, {0, 0.2f, 0.4f, 0.6f}},
        {"clip at half the device rate", 50, 100, 1, {0, 0.05f, 0.1f, 0.15f}},
        {"rates and pitch multiply", 200, 100, 1.5f, {0, 0.3f, 0.6f, 0}},
        {"pitch above four is held at four", 100, 100, 9, {0, 0.4f, 0, 0}},
    };
    for (const Case& c : cases) {
        Mixer m(c.deviceRate);
        m.play(1, clipOf(ramp, c.clipRate), 1, c.pitch, false);
        expectNear(mixed(m, 4), c.want, c.what);
    }
}

// A looping voice wraps to its start (interpolating across the seam); one that does not loop
// fades to silence after its last sample and is gone from the mixer.
TEST(Mixer, LoopsWrapAndClipsEnd) {
    const std::vector<float> s = {0.1f, 0.2f, 0.3f, 0.4f};
    struct Case {
        const char* what;
        bool loop;
        float pitch;
        std::vector<float> want;
        size_t voicesAfter;
    } cases[] = {
        {"loop", true, 1, {0.1f, 0.2f, 0.3f, 0.4f, 0.1f, 0.2f, 0.3f, 0.4f, 0.1f}, 1},
        {"loop across the seam", true, 1.5f, {0.1f, 0.25f, 0.4f, 0.15f, 0.3f, 0.25f}, 1},
        {"one-shot end", false, 1, {0.1f, 0.2f, 0.3f, 0.4f, 0, 0, 0}, 0},
        {"one-shot reads towards silence", false, 1.5f, {0.1f, 0.25f, 0.4f, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        Mixer m(100);
        m.play(7, clipOf(s), 1, c.pitch, c.loop);
        expectNear(mixed(m, int(c.want.size())), c.want, c.what);
        EXPECT_EQ(m.voiceCount(), c.voicesAfter) << c.what;
    }
}

// Volumes multiply (source by listener), are clamped to 0..1, and a bad value is silence rather
// than noise; the sum of loud voices is clipped to the device's range.
TEST(Mixer, VolumesScaleAndTheSumIsClipped) {
    struct Case {
        const char* what;
        float volume, master;
        int voices;
        float want;
    } cases[] = {
        {"source volume", 0.5f, 1, 1, 0.25f},    {"listener volume", 1, 0.25f, 1, 0.125f},
        {"both", 0.5f, 0.5f, 1, 0.125f},         {"above one is one", 3, 1, 1, 0.5f},
        {"negative is silent", -1, 1, 1, 0},     {"not a number is silent", NAN, 1, 1, 0},
        {"listener not a number", 1, NAN, 1, 0}, {"three voices sum", 1, 1, 3, 1.0f},
        {"the sum is clipped", 1, 1, 5, 1.0f},
    };
    for (const Case& c : cases) {
        Mixer m(100);
        m.setMasterVolume(c.master);
        for (int v = 0; v < c.voices; ++v)
            m.oneShot(clipOf({0.5f, 0.5f, 0.5f}), c.volume, 1);
        if (c.voices == 3) m.oneShot(clipOf({-0.5f, -0.5f, -0.5f}), c.volume, 1);
        expectNear(mixed(m, 2), {c.want, c.want}, c.what);
    }
}

// Commands from the game reach the voice they name at the next mix: a new volume or pitch keeps
// the voice's place, a stop ends only that voice, a replay starts over, and ids of voices that
// are gone are ignored.
TEST(Mixer, CommandsReachTheirVoiceAtTheNextMix) {
    const std::vector<float> ramp = {0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f};
    Mixer m(100);
    m.play(1, clipOf(ramp), 1, 1, true);
    m.play(2, clipOf({0.01f}), 1, 1, true);
    expectNear(mixed(m, 2), {0.01f, 0.11f}, "both playing");

    m.set(1, 0.5f, 2);
    expectNear(mixed(m, 2), {0.11f, 0.21f}, "voice 1 at half volume, double pitch, same place");

    m.stop(2);
    m.stop(99);
    m.set(42, 1, 1);
    expectNear(mixed(m, 1), {0.3f}, "voice 2 stopped, unknown ids ignored");
    EXPECT_EQ(m.voiceCount(), 1u);

    m.play(1, clipOf(ramp), 1, 1, true);
    expectNear(mixed(m, 2), {0, 0.1f}, "played again from the start");

    m.play(3, nullptr, 1, 1, true);
    m.play(4, clipOf({}), 1, 1, true);
    mixed(m, 1);
    EXPECT_EQ(m.voiceCount(), 1u) << "a missing or empty clip adds no voice";
}

// A voice whose pitch is zero or negative holds its place silently until its pitch returns.
TEST(Mixer, AStoppedPitchHoldsThePlace) {
    Mixer m(100);
    m.play(1, clipOf({0.1f, 0.2f, 0.3f, 0.4f}), 1, 1, false);
    expectNear(mixed(m, 1), {0.1f}, "started");
    for (float p : {0.0f, -2.0f, float(NAN)}) {
        m.set(1, 1, p);
        expectNear(mixed(m, 2), {0, 0}, "held");
    }
    m.set(1, 1, 1);
    expectNear(mixed(m, 3), {0.2f, 0.3f, 0.4f}, "resumed where it was");
}

} // namespace
} // namespace lh::test
