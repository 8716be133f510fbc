/*
 * Collects the clip names that the JSON files lying directly in the scenes and templates folders
 * give, then asks the mixer for each one and checks that it loads with a plausible length. The
 * names go through a set, so a clip used in many scenes is loaded once.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/audio/MixerAudio.h"
#include "platform/core/Log.h"

namespace lh::test {
namespace {

namespace fs = std::filesystem;

// Clip names a scene or template file gives: sources' clips and footstep clip lists, wherever
// they sit in the file.
void clipNames(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_object()) {
        if (j.value("type", "") == "AudioSource" && j.contains("clip") && j["clip"].is_string())
            out.insert(j["clip"].get<std::string>());
        if (auto it = j.find("AudioClips"); it != j.end() && it->is_array())
            for (auto& c : *it)
                if (c.is_string()) out.insert(c.get<std::string>());
    }
    if (j.is_structured())
        for (auto& v : j)
            clipNames(v, out);
}

TEST(SoundClips, EveryClipTheGameNamesIsAFileThatPlays) {
    const fs::path assets = LONGHAUL_ASSETS_DIR;
    std::set<std::string> names;
    for (const char* folder : {"scenes", "templates"})
        for (auto& f : fs::directory_iterator(assets / folder))
            if (f.path().extension() == ".json")
                clipNames(nlohmann::json::parse(std::ifstream(f.path())), names);
    // With no names the loop below would pass without having tried a clip.
    ASSERT_GE(names.size(), 8u) << "the scenes' sources were not found";

    // Cleared first so that the last check sees only what the mixer and the loading logged.
    Log::clear();
    MixerAudio audio((assets / "sounds").string(), 44100);
    for (const std::string& name : names) {
        auto clip = audio.clip(name);
        ASSERT_TRUE(clip) << name;
        EXPECT_GT(clip->seconds(), 0.02f) << name;
        EXPECT_LT(clip->seconds(), 30.0f) << name;
    }
    // front() is evaluated only when the check fails, so it is not called on an empty log.
    EXPECT_TRUE(Log::lines().empty()) << Log::lines().front();
}

} // namespace
} // namespace lh::test
