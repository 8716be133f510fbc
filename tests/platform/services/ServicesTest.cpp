/*
 * Checks three services through an engine booted over temporary assets: the address filter in
 * front of the browser, the record of banners, and the quit request. The tests call static service
 * functions, which take no engine, and then look for the effect in the calls recorded in
 * engine.services, in the lines of Log and in what the service reports about itself. Calls and log
 * lines pile up during a test, so the address test empties both before each case.
 */
#include <gtest/gtest.h>

#include "platform/Bootstrap.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/services/Ads.h"
#include "platform/services/App.h"
#include "platform/services/Url.h"
#include "tests/platform/core/TempAssets.h"

namespace lh::test {
namespace {

// The order of the members matters: bootstrap needs the asset library, and engine refers to what
// booted owns. SetUp runs after the members are built, so whatever booting logged is gone when a
// test starts.
class ServicesTest : public ::testing::Test {
  protected:
    void SetUp() override { Log::clear(); }
    TempAssets assets;
    std::unique_ptr<Engine> booted = bootstrap(assets.library());
    Engine& engine = *booted;
};

// The opener below is a lambda without captures, so what it receives has to land in a variable at
// namespace scope.
std::vector<std::string> handedToTheBrowser;

TEST_F(ServicesTest, OnlyPlainHttpsAddressesAreOpened) {
    // The browser is handed exactly the address that was allowed, and nothing refused.
    Url::setOpener([](const char* a) { handedToTheBrowser.emplace_back(a); });
    struct Case {
        const char* address;
        bool opens;
    } cases[] = {
        {"https://longhaul.example/privacy", true},
        {"https://a.example", true},
        {"http://longhaul.example/privacy", false},
        {"HTTPS://longhaul.example/", false},
        {"ftp://longhaul.example/", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"https://", false},
        {"https:///path", false},
        {"https://a.example/two words", false},
        {"https://a.example/\nline", false},
        {" https://a.example/", false},
        {"", false},
        // A plain host name, then a path and query of URL-safe characters.
        {"https://longhaul.example/store/long-haul?ref=menu&v=2#top", true},
        {"https://a-b.example/%E2%9C%93/~x_y.z+w,v:u@t", true},
        {"https://a.example?q=1", true},
        {"https://$(id)", false},
        {"https://a.example/$(id)", false},
        {"https://a.example/`id`", false},
        {"https://a.example/;rm", false},
        {"https://a.example/a|b", false},
        {"https://a.example/'x'", false},
        {"https://a.example/\"x\"", false},
        {"https://a.example/<x>", false},
        {"https://a.example/a\\b", false},
        {"https://a.example/%zz", false},
        {"https://a.example/%4", false},
        {"https://user:pw@a.example/", false},
        {"https://user@a.example/", false},
        {"https://a.example:8080/", false},
        {"https://a.example:/", false},
        {"https://a..example/", false},
        {"https://.a.example/", false},
        {"https://a.example./", false},
        {"https://-a.example/", false},
        {"https://a_b.example/", false},
        {"https://\xc3\xa9.example/", false},
        {"https://a.example/\xc3\xa9", false},
        {"https://a.example/\x7f", false},
        {"https://a.example/\tx", false},
    };
    for (auto& c : cases) {
        Log::clear();
        engine.services.clear();
        handedToTheBrowser.clear();
        EXPECT_EQ(Url::open(c.address), c.opens) << c.address;
        // Comparing the whole list catches a changed address, a second call for one address, and a
        // call for a refused one.
        EXPECT_EQ(handedToTheBrowser,
                  c.opens ? std::vector<std::string>{c.address} : std::vector<std::string>{})
            << c.address;
        EXPECT_EQ(engine.services.count("url", "open"), c.opens ? 1u : 0u) << c.address;
        if (c.opens) {
            EXPECT_EQ(engine.services.calls().back().detail, c.address);
            EXPECT_TRUE(Log::lines().empty());
        } else {
            ASSERT_EQ(Log::lines().size(), 1u) << c.address;
            EXPECT_NE(Log::lines()[0].find("only https"), std::string::npos) << Log::lines()[0];
            // Some refused addresses hold a newline, a tab or the byte 0x7f. None of these may
            // reach the log raw, or one refusal could read as two lines.
            EXPECT_EQ(Log::lines()[0].find_first_of("\n\t\x7f"), std::string::npos) << "one line";
        }
    }
    // The opener is set through a static function and not on this fixture's engine, so the test
    // takes its lambda back itself.
    Url::setOpener(nullptr);
}

TEST_F(ServicesTest, DestroyIfExistsOnlyDestroysABannerTheServiceHolds) {
    Ads::destroyBottomLeftBannerIfExists();
    Ads::destroyTopLeftBannerIfExists();
    EXPECT_TRUE(engine.services.calls().empty()) << "nothing to destroy, nothing done";
    Ads::showBottomLeftRectangle();
    Ads::hideBottomLeftBanner();
    EXPECT_TRUE(Ads::hasBottomLeftBanner()) << "a hidden banner still exists";
    Ads::destroyBottomLeftBannerIfExists();
    // The second call finds no banner any more and must record nothing, which keeps the count
    // below at 1.
    Ads::destroyBottomLeftBannerIfExists();
    EXPECT_FALSE(Ads::hasBottomLeftBanner());
    EXPECT_EQ(engine.services.count("ads", "destroyBottomLeftBanner"), 1u);
    Ads::showTopLeftBanner();
    Ads::destroyTopLeftBannerIfExists();
    EXPECT_EQ(engine.services.count("ads", "destroyTopLeftBanner"), 1u);
}

TEST_F(ServicesTest, BannersBelongToTheirEngine) {
    Ads::showBottomLeftRectangle();
    {
        // While this second engine lives, the static Ads functions answer for it. At the end of
        // the block next is destroyed before the assets it was booted from, and the first engine,
        // with its banner, must be the current one again.
        TempAssets other;
        auto next = bootstrap(other.library());
        EXPECT_FALSE(Ads::hasBottomLeftBanner()) << "a new engine is a new session";
    }
    EXPECT_TRUE(Ads::hasBottomLeftBanner());
}

TEST_F(ServicesTest, QuitIsRecordedAndRequested) {
    EXPECT_FALSE(App::current().quitRequested);
    App::quit();
    EXPECT_TRUE(App::current().quitRequested);
    EXPECT_EQ(engine.services.count("app", "quit"), 1u);
}

} // namespace
} // namespace lh::test
