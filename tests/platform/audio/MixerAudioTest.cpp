#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/Bootstrap.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/MixerAudio.h"
#include "platform/core/Log.h"
#include "tests/platform/core/Probe.h"
#include "tests/platform/core/TempAssets.h"

namespace lh::test {
namespace {

constexpr float kFrame = 1.0f / 60;

// A 16-bit mono WAV at 1000 Hz holding `n` samples of `value`.
std::string steadyWav(float value, int n) {
    auto u32 = [](uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    std::string s = "RIFF" + u32(36 + 2 * n) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(1000) +
                    u32(2000) + u16(2) + u16(16) + "data" + u32(2 * n);
    for (int i = 0; i < n; ++i)
        s += u16(uint16_t(int16_t(value * 32768)));
    return s;
}

// The first frame of the next buffer the device would take.
float heardNow(MixerAudio& a) {
    float out[2];
    a.mixer().mix(out, 1, 2);
    return out[0];
}

struct Game {
    TempAssets assets;
    std::unique_ptr<Engine> engine;
    MixerAudio* audio = nullptr;

    Game() {
        registerTestTypes();
        std::filesystem::create_directories(assets.dir() + "/sounds");
        assets.write("sounds/hum.wav", steadyWav(0.5f, 400));
        assets.write("sounds/broken.wav", "RIFF....WAVEfmt ");
        assets.write("sounds/calm_music.wav", steadyWav(0.25f, 400));
        assets.scene("S", R"({"objects": [
          {"name": "Hum", "components": [{"type": "AudioSource", "clip": "hum", "loop": true}]},
          {"name": "Missing", "components": [{"type": "AudioSource", "clip": "nothing", "playOnAwake": false}]},
          {"name": "Broken", "components": [{"type": "AudioSource", "clip": "broken", "playOnAwake": false}]},
          {"name": "Tune", "components": [{"type": "AudioSource", "clip": "calm_music", "loop": true, "playOnAwake": false}]}]})");
        Backends b;
        auto a = std::make_unique<MixerAudio>(assets.dir() + "/sounds", 1000);
        audio = a.get();
        b.audio = std::move(a);
        engine = bootstrap(assets.library(), std::move(b));
        engine->loadSceneNow("S");
        engine->tick(kFrame);
    }
    ~Game() { AudioListener::volume = 1; }
    AudioSource& source(const char* path) {
        return *engine->find(path)->getComponent<AudioSource>();
    }
};

// What the scene sets on a playing source and on the listener is heard from the next frame on;
// a hidden or destroyed source falls silent.
TEST(MixerAudio, TheMixFollowsTheScene) {
    Game g;
    Engine& e = *g.engine;
    AudioSource& hum = g.source("Hum");
    struct Step {
        const char* what;
        std::function<void()> change;
        float heard;
    } steps[] = {
        {"playing on awake", [] {}, 0.5f},
        {"source volume", [&] { hum.volume = 0.5f; }, 0.25f},
        {"listener volume", [] { AudioListener::volume = 0.5f; }, 0.125f},
        {"hidden", [&] { e.find("Hum")->setActive(false); }, 0},
        {"shown again plays on awake", [&] { e.find("Hum")->setActive(true); }, 0.125f},
        {"stopped", [&] { hum.stop(); }, 0},
        {"played", [&] { hum.play(); }, 0.125f},
        {"destroyed", [&] { e.destroy(*e.find("Hum")); }, 0},
    };
    for (const Step& s : steps) {
        s.change();
        e.tick(kFrame);
        EXPECT_FLOAT_EQ(heardNow(*g.audio), s.heard) << s.what;
    }
    e.tick(kFrame); // a frame after the destroyed source's memory is gone
    EXPECT_FLOAT_EQ(heardNow(*g.audio), 0);
}

// The player's music and effects levels scale the scene's volumes: music clips by the one,
// every other clip by the other, playing ones included.
TEST(MixerAudio, ThePlayersLevelsScaleMusicAndEffectsApart) {
    Game g;
    g.source("Tune").play();
    g.engine->tick(kFrame);
    EXPECT_FLOAT_EQ(heardNow(*g.audio), 0.75f) << "hum 0.5 and music 0.25";
    g.audio->setVolumes(0.5f, 0.25f);
    g.engine->tick(kFrame);
    EXPECT_FLOAT_EQ(heardNow(*g.audio), 0.5f * 0.25f + 0.25f * 0.5f);
    g.audio->setVolumes(2, -1); // out of range: held to 0..1
    g.engine->tick(kFrame);
    EXPECT_FLOAT_EQ(heardNow(*g.audio), 0.25f) << "music alone, at full level";
}

// A clip that is missing or unreadable is one message naming it and the reason, however often it
// is asked for, and the game plays on without it.
TEST(MixerAudio, AMissingOrBadClipIsOneMessage) {
    Game g;
    g.source("Hum").stop();
    Log::clear();
    for (int i = 0; i < 3; ++i) {
        g.source("Missing").play();
        g.source("Missing").playOneShot("");
        g.source("Broken").playOneShot("");
        g.source("Broken").playOneShot("../hum");
        g.engine->tick(kFrame);
        EXPECT_FLOAT_EQ(heardNow(*g.audio), 0);
    }
    const auto& lines = Log::lines();
    ASSERT_EQ(lines.size(), 3u);
    auto has = [&](const std::string& a, const std::string& b) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(a) != std::string::npos && l.find(b) != std::string::npos;
        });
    };
    EXPECT_TRUE(has("\"nothing\"", "cannot be read")) << lines[0];
    EXPECT_TRUE(has("\"broken\"", "broken.wav")) << lines[1];
    EXPECT_TRUE(has("\"../hum\"", "not a clip name")) << lines[2];
}

// One-shots play over a source's own sound at its volume and pitch, and end on their own.
TEST(MixerAudio, OneShotsPlayOverTheSourceAndEnd) {
    Game g;
    AudioSource& hum = g.source("Hum");
    hum.volume = 0.5f;
    g.engine->tick(kFrame);
    hum.playOneShot("");
    EXPECT_FLOAT_EQ(heardNow(*g.audio), 0.5f) << "the loop and the one-shot at half volume";
    std::vector<float> rest(2 * 400);
    g.audio->mixer().mix(rest.data(), 400, 2);
    EXPECT_FLOAT_EQ(heardNow(*g.audio), 0.25f) << "after the one-shot's 0.4 s only the loop";
    EXPECT_EQ(g.audio->mixer().voiceCount(), 1u);
}

} // namespace
} // namespace lh::test
