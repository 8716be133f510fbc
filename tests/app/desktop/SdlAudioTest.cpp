#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/audio/desktop/SdlAudio.h"
#include "platform/core/Log.h"

namespace lh::test {
namespace {

namespace fs = std::filesystem;

// The device really drains the mixer: SDL's disk driver writes what it is given to a file, and
// a clip played at a volume reaches that file at that level.
TEST(SdlAudio, TheDeviceHearsWhatTheMixerPlays) {
    const fs::path out =
        fs::temp_directory_path() / ("lh-disk-audio-" + std::to_string(getpid()) + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    {
        auto audio = openSdlAudio(std::string(LONGHAUL_ASSETS_DIR) + "/sounds");
        audio->mixer().play(
            1, std::make_shared<const SoundClip>(SoundClip{44100, std::vector<float>(44100, 0.5f)}),
            0.5f, 1, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    std::ifstream in(out, std::ios::binary);
    std::vector<float> samples;
    float s;
    while (in.read(reinterpret_cast<char*>(&s), sizeof s))
        samples.push_back(s);
    fs::remove(out);
    ASSERT_GT(samples.size(), 2048u) << "the device took no buffers";
    size_t atLevel = 0;
    for (float x : samples)
        atLevel += x == 0.25f;
    EXPECT_GT(atLevel, samples.size() / 2) << "most of what was written is the clip at half volume";
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_AUDIODRIVER");
}

// Without a device the game runs silent: one line says so and the server still takes sounds.
TEST(SdlAudio, WithoutADeviceTheGameRunsSilent) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Log::clear();
    auto audio = openSdlAudio(std::string(LONGHAUL_ASSETS_DIR) + "/sounds");
    ASSERT_TRUE(audio);
    EXPECT_TRUE(audio->clip("tap"));
    ASSERT_EQ(Log::lines().size(), 1u);
    EXPECT_NE(Log::lines()[0].find("runs silent"), std::string::npos) << Log::lines()[0];
    unsetenv("SDL_AUDIODRIVER");
}

} // namespace
} // namespace lh::test
