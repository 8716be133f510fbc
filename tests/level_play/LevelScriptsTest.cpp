#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/store/SettingsStore.h"

namespace lh::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Each level played headless by its script in tests/scripts: board, start the engine, drive
// into the loading bay and then into the delivery point.
class LevelScripts : public ::testing::TestWithParam<int> {};

TEST_P(LevelScripts, CompletesTheLevel) {
    const int level = GetParam();
    std::string t = (fs::temp_directory_path() / "lh-level-XXXXXX").string();
    std::string dir = mkdtemp(t.data());
    {
        SettingsStore s(dir + "/store.db");
        s.setInt("Coin", 100);
        if (level >= 2) s.setInt("levels", level); // the level was unlocked to be played
    }
    std::string cmd = std::string(LONGHAUL_BINARY) + " --headless --scene 3rd_Scene --assets " +
                      LONGHAUL_ASSETS_DIR + " --level " + std::to_string(level) +
                      " --mode 1 --store " + dir + "/store.db --script " + LONGHAUL_SCRIPTS_DIR +
                      "/level_" + std::to_string(level) + ".json --dump " + dir + "/out.json 2>" +
                      dir + "/err.txt";
    int status = std::system(cmd.c_str());
    std::ifstream errFile(dir + "/err.txt");
    std::string err(std::istreambuf_iterator<char>(errFile), {});
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
    json dump = json::parse(std::ifstream(dir + "/out.json"));
    fs::remove_all(dir);

    bool complete = false;
    for (auto& o : dump["objects"])
        if (o["path"] == "Canvas/CompleteUI") complete = o["activeInHierarchy"];
    EXPECT_TRUE(complete);
    EXPECT_EQ(dump["store"]["Coin"], 300) << "raised by 200";
    EXPECT_EQ(dump["store"]["levels"], level <= 9 ? level + 1 : 10);
    EXPECT_EQ(dump["log"], json::array({"Mode 1"})) << "no error in the log";
}

INSTANTIATE_TEST_SUITE_P(AllTen, LevelScripts, ::testing::Range(1, 11));

} // namespace
} // namespace lh::test

namespace lh::test {
namespace {

// The opening of every level: after 16 s the intro is over and the objective panel is open.
TEST(LevelOpening, EveryLevelRunsItsIntroCleanly) {
    std::string t = (fs::temp_directory_path() / "lh-open-XXXXXX").string();
    std::string dir = mkdtemp(t.data());
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE(level);
        std::string cmd = std::string(LONGHAUL_BINARY) + " --headless --scene 3rd_Scene --assets " +
                          LONGHAUL_ASSETS_DIR + " --level " + std::to_string(level) +
                          " --mode 1 --seconds 16 --store " + dir + "/store.db --dump " + dir +
                          "/out.json 2>" + dir + "/err.txt";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        json dump = json::parse(std::ifstream(dir + "/out.json"));
        EXPECT_EQ(dump["log"], json::array());
        std::map<std::string, const json*> objects;
        for (auto& o : dump["objects"])
            objects[o["path"]] = &o;
        auto shown = [&](const std::string& p) {
            return (*objects.at(p))["activeInHierarchy"].get<bool>();
        };
        for (int i = 1; i <= 10; ++i)
            EXPECT_EQ(shown("Levels/Level" + std::to_string(i)), i == level) << i;
        EXPECT_TRUE(shown("Canvas/InstructionPanel"));
        EXPECT_EQ(shown("Intro"), level == 3) << "level 3 keeps its intro object";
        std::string vehicle = level == 3 ? "Car1" : "Truck";
        EXPECT_TRUE(shown(vehicle));
        for (auto& c : (*objects.at("Canvas/LevelLabel"))["components"])
            if (c["type"] == "Text") {
                EXPECT_EQ(c["fields"]["text"], " " + std::to_string(level));
            }
        const json& driver = (*objects.at("Driver"))["position"];
        const json& start = (*objects.at("StartPoints/Driver" + std::to_string(level)))["position"];
        EXPECT_EQ(driver, start);
        if (level != 3) {
            const json& truck = (*objects.at("Truck"))["position"];
            const json& spot =
                (*objects.at("StartPoints/Truck" + std::to_string(level)))["position"];
            EXPECT_NEAR(truck[0].get<double>(), spot[0].get<double>(), 0.05);
            EXPECT_NEAR(truck[2].get<double>(), spot[2].get<double>(), 0.05);
        }
    }
    fs::remove_all(dir);
}

} // namespace
} // namespace lh::test
