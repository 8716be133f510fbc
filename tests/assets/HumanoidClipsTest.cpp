#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "app/GameTypes.h"
#include "platform/Bootstrap.h"
#include "platform/core/Engine.h"
#include "platform/scene/SceneLibrary.h"

namespace lh::test {
namespace {

namespace fs = std::filesystem;

std::map<std::string, nlohmann::json> shippedClips() {
    std::map<std::string, nlohmann::json> out;
    for (auto& f : fs::directory_iterator(std::string(LONGHAUL_ASSETS_DIR) + "/animation/clips")) {
        std::string name = f.path().filename().string();
        const std::string suffix = ".clip.json";
        if (name.size() <= suffix.size() || name.substr(name.size() - suffix.size()) != suffix)
            continue;
        out[name.substr(0, name.size() - suffix.size())] =
            nlohmann::json::parse(std::ifstream(f.path()));
    }
    return out;
}

// A clip event calls the operation of its name on the character; a misspelt one calls nothing.
TEST(HumanoidClips, EveryEventCallsAnOperationOfTheCharacter) {
    registerAllTypes();
    const TypeInfo* character = TypeRegistry::get().find("ThirdPersonController");
    ASSERT_NE(character, nullptr);
    auto clips = shippedClips();
    ASSERT_FALSE(clips.empty());
    for (auto& [name, clip] : clips)
        for (auto& e : clip.value("events", nlohmann::json::array()))
            EXPECT_NE(character->op(e["function"].get<std::string>()), nullptr)
                << name << " calls " << e["function"];
}

// The events the character relies on, each in its clip and in its part of it (as a share of the
// clip's length): a roll that never calls "rollout" leaves the character unable to move until
// its one-second fallback, a punch without its impact never hits.
TEST(HumanoidClips, EachClipCallsTheEventsTheCharacterNeedsWhereTheyBelong) {
    struct Case {
        const char* clip;
        const char* function;
        float from, to;
    };
    const Case cases[] = {
        {"Roll", "roll", 0.0f, 0.15f},
        {"Roll", "rollout", 0.7f, 1.0f},
        {"PunchLeft", "Lpunch", 0.2f, 0.5f},
        {"PunchRight", "Rpunch", 0.2f, 0.5f},
        {"PunchUp", "uppunch", 0.2f, 0.5f},
        {"PunchLeft", "move", 0.5f, 1.0f},
        {"PunchRight", "move", 0.5f, 1.0f},
        {"PunchUp", "move", 0.5f, 1.0f},
        {"Land", "nomove", 0.0f, 0.2f},
        {"Land", "move", 0.4f, 1.0f},
        {"GetUpFromBack", "move", 0.8f, 1.0f},
        {"GetUpFromBelly", "move", 0.8f, 1.0f},
        {"GetUpFromBack", "ik", 0.8f, 1.0f},
        {"GetUpFromBelly", "ik", 0.8f, 1.0f},
        {"Reload", "noik", 0.0f, 0.2f},
        {"Reload", "ik", 0.6f, 1.0f},
        {"Reload", "reload", 0.8f, 1.0f},
        {"PullBolt", "WeaponRecoil", 0.0f, 0.1f},
        {"PullBolt", "bulletcasing", 0.3f, 0.7f},
    };
    auto clips = shippedClips();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.clip) + " " + c.function);
        ASSERT_TRUE(clips.count(c.clip));
        const nlohmann::json& clip = clips[c.clip];
        float length = clip["length"].get<float>();
        int found = 0;
        for (auto& e : clip.value("events", nlohmann::json::array())) {
            if (e["function"] != c.function) continue;
            ++found;
            float at = e["time"].get<float>() / length;
            EXPECT_GE(at, c.from);
            EXPECT_LE(at, c.to);
        }
        EXPECT_EQ(found, 1);
    }
    // Movement locked by "nomove" is given back in the same clip, after it.
    for (const char* name : {"Land", "PunchLeft", "PunchRight", "PunchUp"}) {
        SCOPED_TRACE(name);
        float locked = -1, freed = -1;
        for (auto& e : clips[name]["events"]) {
            if (e["function"] == "nomove") locked = e["time"].get<float>();
            if (e["function"] == "move") freed = e["time"].get<float>();
        }
        EXPECT_GE(locked, 0.0f);
        EXPECT_GT(freed, locked);
    }
}

// A clip keys bones by name; a name the rig does not have poses nothing.
TEST(HumanoidClips, EveryBoneAClipKeysIsInTheHumanoid) {
    registerAllTypes();
    auto engine = bootstrap(std::make_shared<SceneLibrary>(LONGHAUL_ASSETS_DIR));
    SceneObject* root = engine->instantiate(TemplateRef{"Humanoid"}, {}, Quat::identity());
    ASSERT_NE(root, nullptr);
    std::set<std::string> names;
    std::vector<SceneObject*> todo = {root};
    while (!todo.empty()) {
        SceneObject* o = todo.back();
        todo.pop_back();
        names.insert(o->name);
        for (SceneObject* c : o->children())
            todo.push_back(c);
    }
    for (auto& [name, clip] : shippedClips())
        for (auto& [bone, curves] : clip["bones"].items())
            EXPECT_TRUE(names.count(bone)) << name << " keys " << bone;
}

} // namespace
} // namespace lh::test
