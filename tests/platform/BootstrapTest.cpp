/*
 * Checks that bootstrap fills an engine's server table with the very instances the static
 * accessors return, and that an engine constructed straight from an asset library has no physics
 * server. The first test compares pointers one by one; the second loads a scene, ticks it, then
 * reads the log and the accessor's exception to see how the lack shows.
 */
#include <gtest/gtest.h>

#include "platform/Bootstrap.h"
#include "platform/animation/AnimationServer.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/Rigidbody.h"
#include "platform/services/Ads.h"
#include "platform/services/App.h"
#include "platform/ui/WidgetServer.h"
#include "tests/platform/core/Probe.h"
#include "tests/platform/core/TempAssets.h"

namespace lh::test {
namespace {

TEST(Bootstrap, EveryServerIsMadeUpFrontAndReachedByItsAccessor) {
    registerTestTypes();
    TempAssets assets;
    auto booted = bootstrap(assets.scene("S", R"({"objects": []})").library());
    const Servers& s = booted->servers();
    EXPECT_EQ(s.physics, &PhysicsModule::current());
    EXPECT_EQ(s.input, &Input::current());
    EXPECT_EQ(s.animation, &AnimationServer::current());
    EXPECT_EQ(s.audio, &AudioServer::current());
    EXPECT_EQ(s.render, &RenderServer::current());
    EXPECT_EQ(s.widgets, &WidgetServer::current());
    EXPECT_EQ(s.ads, &Ads::current());
    EXPECT_EQ(s.app, &App::current());
    Vec3 screen = RenderServer::current().screenSize();
    EXPECT_EQ(screen, HeadlessRender::kDefaultSize);
}

TEST(Bootstrap, AnEngineBuiltWithoutItMakesNoServerOnFirstUse) {
    registerTestTypes();
    // The test reads the log's first line by index, so a line left by an earlier test would be
    // taken for this one's.
    Log::clear();
    TempAssets assets;
    Engine bare(assets
                    .scene("S", R"({"objects": [
      {"name": "Crate", "components": [{"type": "Rigidbody"}]}]})")
                    .library());
    bare.loadSceneNow("S");
    bare.tick(1.0f / 60);
    EXPECT_EQ(bare.servers().physics, nullptr);
    // An assertion rather than an expectation, because the next check indexes the first line.
    ASSERT_FALSE(Log::lines().empty());
    EXPECT_EQ(Log::lines()[0],
              "Rigidbody.onEnable on \"Crate\": the engine has no physics server (not built by "
              "the bootstrap)");
    EXPECT_THROW(Input::current(), std::logic_error);
}

} // namespace
} // namespace lh::test
