/*
 * Checks when an audio source makes a sound, by reading the audio calls that the engine's services
 * record. The tests switch objects and components on and off around play, playOneShot and stop,
 * and compare the recorded calls and isPlaying with what a player should hear. The calls pile up
 * in the order made, so a test either clears them or counts on the earlier ones.
 */
#include <gtest/gtest.h>

#include "platform/Bootstrap.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "tests/platform/core/Probe.h"
#include "tests/platform/core/TempAssets.h"

namespace lh::test {
namespace {

// What the player hears, as the dump lists it.
std::vector<std::string> heard(const Engine& e) {
    std::vector<std::string> out;
    // Other services record into the same list, so only the audio entries are kept, in the order
    // they were made.
    for (auto& c : e.services.calls())
        if (c.service == "audio") out.push_back(c.call + " " + c.detail);
    return out;
}

TEST(AudioSource, OnlyARunningSourceIsHeard) {
    registerTestTypes();
    TempAssets assets;
    auto booted = bootstrap(assets
                                .scene("S", R"({"objects": [
      {"name": "Parent", "children": [{"name": "Horn", "components": [
        {"type": "AudioSource", "clip": "horn", "playOnAwake": false}]}]}]})")
                                .library());
    Engine& e = *booted;
    e.loadSceneNow("S");
    SceneObject& parent = *e.find("Parent");
    auto& horn = *e.find("Parent/Horn")->getComponent<AudioSource>();

    struct Case {
        const char* what;
        bool parentActive, enabled;
        // Doubles as the expected isPlaying after play(): an empty list means that the source must
        // not start.
        std::vector<std::string> heard;
    } cases[] = {
        {"running",
         true,
         true,
         {"play Parent/Horn", "playOneShot Parent/Horn beep", "stop Parent/Horn"}},
        {"parent inactive", false, true, {}},
        {"component disabled", true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the calls of the case before, which would otherwise count towards this one.
        e.services.clear();
        parent.setActive(c.parentActive);
        horn.setEnabled(c.enabled);
        horn.play();
        EXPECT_EQ(horn.isPlaying, c.heard.size() > 0);
        horn.playOneShot("beep");
        horn.stop();
        EXPECT_FALSE(horn.isPlaying);
        EXPECT_EQ(heard(e), c.heard);
        // Puts both switches back for the next case. The source has playOnAwake off, so being
        // shown again does not start it.
        parent.setActive(true);
        horn.setEnabled(true);
    }
}

TEST(AudioSource, PlayOnAwakeWaitsUntilItsObjectIsShown) {
    registerTestTypes();
    TempAssets assets;
    auto booted = bootstrap(assets
                                .scene("S", R"({"objects": [
      {"name": "Panel", "active": false, "children": [{"name": "Music", "components": [
        {"type": "AudioSource", "clip": "theme", "loop": true}]}]}]})")
                                .library());
    Engine& e = *booted;
    e.loadSceneNow("S");
    // A whole frame passes with the panel hidden, so the silence is not just a start that was
    // still to come.
    e.tick(1.0f / 60);
    EXPECT_TRUE(heard(e).empty());
    e.find("Panel")->setActive(true);
    // No tick comes between showing the panel and this check, so setActive itself starts the
    // sound.
    EXPECT_EQ(heard(e), std::vector<std::string>{"play Panel/Music"});
    e.find("Panel")->setActive(false);
    EXPECT_FALSE(e.find("Panel/Music")->getComponent<AudioSource>()->isPlaying);
    // The list was not cleared, so the one entry is still the play from above, and hiding added no
    // stop.
    EXPECT_EQ(heard(e).size(), 1u) << "hiding a source ends its sound without a call";
}

} // namespace
} // namespace lh::test
