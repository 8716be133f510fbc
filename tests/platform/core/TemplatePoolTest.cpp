/*
 * Checks that a destroyed instance of a pooled template is parked, and that the next instantiate
 * returns the same object in the state its template describes. The Pools fixture writes the
 * templates and one scene, and the tests drive the engine with instantiate, destroy and tick. The
 * parked count is read after the tick that follows destroy. Components report their life cycle to
 * the shared events() list, which is cleared wherever its order is checked from the start.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "tests/platform/core/Probe.h"
#include "tests/platform/core/TempAssets.h"

namespace lh::test {
namespace {

// A pooled template: a probe on the root pointing at its tip, whose holder points back.
constexpr const char* kSpark = R"({"format": 1, "pooled": true, "name": "Spark",
  "components": [{"type": "Probe", "label": "spark", "counter": 1, "other": "Tip"}],
  "children": [{"name": "Tip", "position": [0, 0, 1],
                "components": [{"type": "Holder", "probe": "."}]}]})";

class Pools : public ::testing::Test {
  protected:
    static constexpr float kFrame = 1.0f / 60.0f;
    void SetUp() override {
        registerTestTypes();
        assets.templ("Spark", kSpark)
            .templ("Plain", R"({"format": 1, "name": "Plain"})")
            .scene("S", R"({"objects": [{"name": "Wall"}]})");
        start();
    }
    void start() {
        // The old engine goes before the list is cleared, so events from its teardown cannot be
        // taken for events of the new one.
        engine.reset();
        events().clear();
        engine = std::make_unique<Engine>(assets.library());
        engine->loadSceneNow("S");
    }
    SceneObject* spark(Vec3 at = {}, SceneObject* parent = nullptr) {
        return engine->instantiate(TemplateRef{"Spark"}, at, Quat::identity(), parent);
    }
    // Declared before the engine and so destroyed after it, which keeps the folder in place while
    // the engine exists.
    TempAssets assets;
    std::unique_ptr<Engine> engine;
};

TEST_F(Pools, ADestroyedInstanceComesBackAsItsTemplateMadeIt) {
    SceneObject* first = spark({1, 0, 0});
    engine->tick(kFrame);
    // This reference is used again after the respawn, which works only because parking keeps the
    // component object and resets its values.
    Probe& p = *first->getComponent<Probe>();
    p.counter = 9;
    first->name = "Changed";
    first->tag = "Player";
    first->find("Tip")->setLocalPosition({5, 5, 5});
    // The raw pointer is kept to compare addresses later, while the Ref must read as empty once
    // the object is parked.
    Ref<SceneObject> old = first;
    Ref<SceneObject> hung = &engine->createObject("Hung", first->find("Tip"));
    engine->destroy(*first);
    engine->tick(kFrame);
    EXPECT_EQ(engine->parkedInstances("Spark"), 1u);
    EXPECT_FALSE(old) << "what pointed at it lets go";
    EXPECT_FALSE(hung) << "what others hung on it goes for good";
    EXPECT_EQ(engine->find("Changed"), nullptr);
    EXPECT_EQ(events().back(), "spark.onDestroy");

    events().clear();
    SceneObject* again = spark({2, 0, 0});
    ASSERT_EQ(again, first);
    EXPECT_EQ(engine->parkedInstances("Spark"), 0u);
    EXPECT_EQ(again->name, "Spark");
    EXPECT_EQ(again->tag, "Untagged");
    EXPECT_EQ(again->position(), (Vec3{2, 0, 0}));
    // The tip is back at its template offset: {2, 0, 0} plus {0, 0, 1}, with no trace of the {5,
    // 5, 5} set earlier.
    EXPECT_EQ(again->find("Tip")->position(), (Vec3{2, 0, 1}));
    EXPECT_EQ(again->find("Tip")->childCount(), 0u);
    EXPECT_EQ(p.counter, 1);
    // Links inside the instance are restored in both directions, from the root to its tip and
    // back.
    EXPECT_EQ(p.other.get(), again->find("Tip"));
    EXPECT_EQ(again->find("Tip")->getComponent<Holder>()->probe.get(), &p);
    EXPECT_EQ(engine->find("Spark"), again);
    engine->tick(kFrame);
    ASSERT_GE(events().size(), 3u);
    EXPECT_EQ(events()[0], "spark.awake");
    EXPECT_EQ(events()[1], "spark.onEnable");
    EXPECT_EQ(events()[2], "spark.start");
}

TEST_F(Pools, TimersOfAFormerLifeDoNotReachTheNext) {
    SceneObject* first = spark();
    engine->destroy(*first, 0.5f); // still pending when it goes earlier
    engine->tick(kFrame);
    first->getComponent<Probe>()->invoke("Bump", 0.2f);
    engine->destroy(*first);
    engine->tick(kFrame);
    Ref<SceneObject> again = spark();
    ASSERT_EQ(again.get(), first);
    // Sixty ticks of 1/60 s make about one second, which passes both the 0.5 s destroy and the 0.2
    // s invoke left over from the former life. Either one leaking through would empty the Ref or
    // could move the counter from 1.
    for (int i = 0; i < 60; ++i)
        engine->tick(kFrame);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->getComponent<Probe>()->counter, 1);
}

TEST_F(Pools, OnlyAnInstanceShapedAsItsTemplateGoesBack) {
    struct Case {
        const char* change;
        size_t parked;
    };
    for (Case c : {Case{"none", 1}, Case{"lost its tip", 0}, Case{"lost a component", 0},
                   Case{"tip moved away", 0}, Case{"under a parent that goes", 1}}) {
        SCOPED_TRACE(c.change);
        // A fresh engine for each case keeps an instance parked by one from being counted in the
        // next.
        start();
        const std::string change = c.change;
        SceneObject* s =
            spark({}, change == "under a parent that goes" ? engine->find("Wall") : nullptr);
        engine->tick(kFrame);
        if (change == "lost its tip") engine->destroyImmediate(*s->find("Tip"));
        if (change == "lost a component") engine->destroy(*s->getComponent<Probe>());
        if (change == "tip moved away") s->find("Tip")->setParent(nullptr);
        // This tick comes between the change and the destroy, so a component destroyed above is
        // gone by the time the instance's shape matters.
        engine->tick(kFrame);
        // In the last case only the wall is destroyed; the spark goes with it as its child and
        // must still be parked.
        engine->destroy(change == "under a parent that goes" ? *engine->find("Wall") : *s);
        engine->tick(kFrame);
        EXPECT_EQ(engine->parkedInstances("Spark"), c.parked);
    }
    // A template without the mark is never kept.
    SceneObject* plain = engine->instantiate(TemplateRef{"Plain"}, {}, Quat::identity());
    engine->destroy(*plain);
    engine->tick(kFrame);
    EXPECT_EQ(engine->parkedInstances("Plain"), 0u);
}

TEST_F(Pools, ABadPooledMarkIsRefusedWithTheTemplate) {
    assets.templ("Bad", R"({"format": 1, "pooled": "yes", "name": "Bad"})");
    EXPECT_EQ(engine->instantiate(TemplateRef{"Bad"}, {}, Quat::identity()), nullptr);
    bool told = false;
    // The log is not cleared in this test, so it looks for one line that names both the template
    // and the key instead of counting lines.
    for (const std::string& l : Log::lines())
        told =
            told || (l.find("Bad") != std::string::npos && l.find("pooled") != std::string::npos);
    EXPECT_TRUE(told);
}

} // namespace
} // namespace lh::test
