/*
 * Checks that the main panel's three link buttons open the pages named in config.json, and what
 * happens when that file is missing or wrong. The bad-configuration cases open the full scene on a
 * copy of the assets with their own configuration, click the buttons, and read the recorded
 * service calls, tap sounds and log lines.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game_flow/MenuScene.h"

namespace lh::test {
namespace {

namespace fs = std::filesystem;

class MenuPagesTest : public MenuScene {
  protected:
    // A copy of the game's assets with config.json replaced (nullptr: no config file).
    std::string assetsWithConfig(const char* config) {
        std::string a = copyOfAssets();
        // The file is removed first, so that nullptr leaves the copy without any configuration.
        fs::remove(a + "/config.json");
        if (config) std::ofstream(a + "/config.json") << config;
        return a;
    }
    // Joins the details of the recorded url calls with spaces, in the order they were made. Calls
    // add up, so after three clicks the result holds all three pages, not just the last.
    std::string opened() {
        std::string out;
        for (auto& c : engine->services.calls())
            if (c.service == "url") out += (out.empty() ? "" : " ") + c.detail;
        return out;
    }
    void clickLinks() {
        for (const char* b : {"Rating", "AllGames", "Privacy"})
            click(std::string("Canvas/Main_Panel/") + b);
    }
};

TEST_F(MenuPagesTest, TheBuildsPagesOpenFromTheirButtons) {
    openFullScene();
    click("Canvas/Main_Panel/Rating");
    EXPECT_EQ(opened(), "https://longhaul.example/store/long-haul");
    click("Canvas/Main_Panel/AllGames");
    click("Canvas/Main_Panel/Privacy");
    EXPECT_EQ(opened(),
              "https://longhaul.example/store/long-haul "
              "https://longhaul.example/store/developer https://longhaul.example/privacy");
    EXPECT_EQ(taps(), 3u);
    EXPECT_TRUE(Log::lines().empty());
}

// A bad configuration is one log line naming the file and the key; only that page opens nothing,
// and its button still plays the tap sound.
TEST_F(MenuPagesTest, ABadConfigurationIsOneLineAndOpensNothing) {
    struct Case {
        const char* what;
        const char* config;
        const char* mention;
        const char* opens;
    } cases[] = {
        {"missing file", nullptr, "config.json: cannot read", ""},
        {"not JSON", "{\"pages\": ", "config.json: syntax error: parse error at line 1", ""},
        {"no pages", "{\"links\": {}}", "config.json: pages: expected an object", ""},
        {"plain http",
         R"({"pages": {"rating": "http://a.example/r", "all_games": "https://a.example/g",
                       "privacy_policy": "https://a.example/p"}})",
         "config.json: pages.rating: \"http://a.example/r\" is not an https address",
         "https://a.example/g https://a.example/p"},
        {"not a string",
         R"({"pages": {"rating": "https://a.example/r", "all_games": 7,
                       "privacy_policy": "https://a.example/p"}})",
         "config.json: pages.all_games: 7 is not an https address",
         "https://a.example/r https://a.example/p"},
        {"key missing",
         R"({"pages": {"rating": "https://a.example/r", "all_games": "https://a.example/g"}})",
         "config.json: pages.privacy_policy: missing", "https://a.example/r https://a.example/g"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Calls, taps and log lines must not carry over from the case before, as the expected 3
        // taps and 1 line below hold for a single case.
        reset();
        openFullScene(assetsWithConfig(c.config));
        // This has to stop the test on failure, because the next statement reads the first log
        // line and there must be one.
        ASSERT_EQ(Log::lines().size(), 1u);
        EXPECT_NE(Log::lines()[0].find(c.mention), std::string::npos) << Log::lines()[0];
        clickLinks();
        EXPECT_EQ(opened(), c.opens);
        EXPECT_EQ(taps(), 3u);
        EXPECT_EQ(Log::lines().size(), 1u) << "the buttons add no lines";
    }
}

} // namespace
} // namespace lh::test
