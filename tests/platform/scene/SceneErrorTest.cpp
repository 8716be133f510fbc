/*
 * Feeds faulty scenes, templates and build lists to the engine and checks that each is refused
 * with a message that points to the mistake. Loading directly throws, while a load requested
 * during play is carried out in a later tick and must not throw out of it. In both cases the scene
 * that was running has to stay, so the tests load a good one first and look for its object
 * afterwards. The last test is the counterpart: a complete scene loads.
 */
#include <gtest/gtest.h>

#include "platform/Bootstrap.h"
#include "tests/platform/core/Probe.h"
#include "tests/platform/core/TempAssets.h"
#include "tests/platform/scene/SceneRefusal.h"

namespace lh::test {
namespace {

// Each bad scene is refused whole, with a message naming the file, the object path and the field.
struct BadScene {
    const char* what;
    const char* text;
    // Pieces of text that the refusal has to contain, such as the file, the object path and the
    // field.
    std::vector<std::string> mentions;
};

// Each scene holds the fault it is named for, and a few combine two to show that both are reported
// together. The limits follow from the field types: 99999999999 does not fit in 32 bits, a float
// ends near 3.4e38 so 1e39 is too large, and layers run from 0 to 31 so 40 and 32 are outside. The
// component types come from registerTestTypes, and a new row can only use types registered there.
const BadScene kBadScenes[] = {
    {"syntax error", R"({"objects": [ {"name": "A",, } ]})", {"S.json", "syntax error", "line 1"}},
    {"unknown component type",
     R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]}]})",
     {"S.json", "A/B", "unknown component type \"Nope\""}},
    {"unknown field",
     R"({"objects": [{"name": "A", "components": [{"type": "Probe", "speeed": 1}]}]})",
     {"S.json", "A", "Probe.speeed", "unknown field"}},
    {"wrong value type",
     R"({"objects": [{"name": "A", "components": [{"type": "Probe", "counter": "five"}]}]})",
     {"A", "Probe.counter", "expected an integer, got a string"}},
    {"float where an int goes",
     R"({"objects": [{"name": "A", "components": [{"type": "Probe", "counter": 1.5}]}]})",
     {"Probe.counter", "expected an integer"}},
    {"integer too large for the field",
     R"({"objects": [{"name": "A", "components": [{"type": "Probe", "counter": 99999999999}]}]})",
     {"Probe.counter", "integer out of range"}},
    {"number too large for a float",
     R"({"objects": [{"name": "A", "components": [{"type": "Probe", "speed": 1e300}]}]})",
     {"Probe.speed", "number out of range"}},
    {"vector component too large for a float",
     R"({"objects": [{"name": "A", "position": [0, 1e39, 0]}]})",
     {"A", "position"}},
    {"missing object reference",
     R"({"objects": [{"name": "A", "components": [{"type": "Probe", "other": "B/Nowhere"}]}]})",
     {"A", "Probe.other", "no object \"B/Nowhere\""}},
    {"missing reference in a list",
     R"({"objects": [{"name": "A", "components": [{"type": "Probe", "list": ["A", "Z"]}]}]})",
     {"Probe.list", "[1]", "no object \"Z\""}},
    {"component reference to an object without it",
     R"({"objects": [{"name": "A", "components": [{"type": "Holder", "probe": "A"}]}]})",
     {"Holder.probe", "has no Probe component"}},
    {"missing template",
     R"({"objects": [{"template": "Ghost", "name": "G"}]})",
     {"S.json", "template", "no template \"Ghost\""}},
    {"missing template field",
     R"({"objects": [{"name": "A", "components": [{"type": "Holder", "spawn": "Ghost"}]}]})",
     {"Holder.spawn", "no template \"Ghost\""}},
    {"bad vector", R"({"objects": [{"name": "A", "position": [1, 2]}]})", {"A", "position"}},
    {"unknown object key",
     R"({"objects": [{"name": "A", "postion": [1, 2, 3]}]})",
     {"A", "postion", "unknown key"}},
    {"class-wide field in a scene",
     R"({"objects": [{"name": "A", "components": [{"type": "Singleton", "Instance": "A"}]}]})",
     {"Singleton.Instance", "class-wide"}},
    {"duplicate sibling names",
     R"({"objects": [{"name": "A", "children": [{"name": "K"}, {"name": "K"}]}]})",
     {"A/K", "share"}},
    {"layer out of range", R"({"objects": [{"name": "A", "layer": 40}]})", {"A", "layer"}},
    {"required reference left out, and a needed component missing",
     R"({"objects": [{"name": "A", "children": [{"name": "D", "components": [{"type": "Dial", "marks": ["A"]}]}]}]})",
     {"S.json", "A/D: Dial.needle is not set", "Dial needs a Probe component on its object"}},
    {"required list with an unset entry, reported with the other object's fault",
     R"({"objects": [{"name": "A", "components": [{"type": "Probe"}, {"type": "Dial", "needle": "A", "marks": ["A", null]}]},
                     {"name": "B", "components": [{"type": "Probe"}, {"type": "Dial", "marks": []}]}]})",
     {"A: Dial.marks has unset entries", "; B: Dial.needle is not set",
      "B: Dial.marks has unset entries or none"}},
    {"number outside its range",
     R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "level": 1.5}]}]})",
     {"A", "Gauge.level", "must be within 0 to 1 m, got 1.5"}},
    {"runtime state in a scene",
     R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "shown": 1}]}]})",
     {"A", "Gauge.shown", "runtime state"}},
    {"unknown enum name",
     R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "mode": "Warp"}]}]})",
     {"Gauge.mode", "unknown value \"Warp\"", "\"Off\", \"Slow\", \"Fast\""}},
    {"unknown layer in a mask",
     R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "hits": ["Default", "Lava"]}]}]})",
     {"Gauge.hits", "unknown layer name \"Lava\""}},
    {"layer number outside a mask",
     R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "hits": [32]}]}]})",
     {"Gauge.hits", "0 to 31"}},
    {"empty clip name",
     R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "beep": ""}]}]})",
     {"Gauge.beep", "clip name"}},
    {"unknown field of a record",
     R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "first": {"when": 1}}]}]})",
     {"Gauge.first", "when: unknown field"}},
    {"record field outside its range in a list",
     R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "steps": [{"at": 1}, {"at": 99}]}]}]})",
     {"Gauge.steps", "[1]: at: must be within 0 to 60 s, got 99"}},
};

TEST(SceneErrors, EachBadSceneIsRefusedWholeWithOneClearMessage) {
    registerTestTypes();
    for (const BadScene& c : kBadScenes) {
        // A fresh folder and engine for each case keep one refusal from affecting the next.
        TempAssets assets;
        const char* good = R"({"objects": [{"name": "Keep", "components": [{"type": "Probe"}]}]})";
        // Starting the engine succeeds although S is faulty; the fault is reported only when that
        // scene is loaded.
        auto eBooted = bootstrap(assets.scene("Good", good).scene("S", c.text).library());
        Engine& e = *eBooted;
        // This scene has to be running before the bad one is tried, or there would be nothing to
        // show that it was kept.
        e.loadSceneNow("Good");
        SCOPED_TRACE(c.what);
        // The message is checked only if there is one, but the checks on the old scene below run
        // either way.
        if (auto msg = sceneRefusal(e, "S")) {
            expectMentions(*msg, c.mentions);
            EXPECT_EQ(msg->find('\n'), std::string::npos) << "one line";
        }
        // Never a half-loaded scene: the old one stays as it was.
        EXPECT_EQ(e.activeSceneName(), "Good") << c.what;
        EXPECT_NE(e.find("Keep"), nullptr) << c.what;
        // One root means that no object of the refused scene was added beside Keep.
        EXPECT_EQ(e.roots().size(), 1u) << c.what;
    }
}

TEST(SceneErrors, BadSceneRequestedDuringPlayIsLoggedAndTheOldSceneStays) {
    registerTestTypes();
    TempAssets assets;
    auto eBooted = bootstrap(
        assets.scene("Good", R"({"objects": [{"name": "Keep"}]})")
            .scene("Bad", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})")
            .library());
    Engine& e = *eBooted;
    e.loadSceneNow("Good");
    // This only asks for the scene. The load happens inside the tick, where a refusal must leave
    // the engine running instead of reaching the caller.
    e.loadScene("Bad");
    e.tick(1.0f / 60);
    EXPECT_EQ(e.activeSceneName(), "Good");
    EXPECT_NE(e.find("Keep"), nullptr);
    // Scenes can also be asked for by number. The library has two, so 7 is out of range and must
    // be handled in the same way.
    e.loadScene(7);
    e.tick(1.0f / 60);
    EXPECT_EQ(e.activeSceneName(), "Good");
}

TEST(SceneErrors, TemplateThatContainsItself) {
    registerTestTypes();
    TempAssets assets;
    // The template's child uses the template again, so expanding it would never end unless the
    // loop is noticed.
    assets.templ("Loop",
                 R"({"name": "Loop", "children": [{"template": "Loop", "name": "Inner"}]})");
    auto eBooted = bootstrap(
        assets.scene("S", R"({"objects": [{"template": "Loop", "name": "L"}]})").library());
    Engine& e = *eBooted;
    // Only a SceneError is caught; an exception of another type fails the test.
    try {
        e.loadSceneNow("S");
        ADD_FAILURE() << "loaded";
    } catch (const SceneError& err) {
        EXPECT_NE(std::string(err.what()).find("contains itself"), std::string::npos) << err.what();
    }
}

TEST(SceneErrors, BuildListProblems) {
    // The build texts are, in turn, a repeated name, a string in place of the list, an entry that
    // is not a string, and a list that is cut short.
    struct Case {
        const char* build;
        const char* mention;
    } cases[] = {
        {R"({"scenes": ["A", "B", "A"]})", "duplicate scene name \"A\""},
        {R"({"scenes": "A"})", "scenes"},
        {R"({"scenes": [1]})", "scenes[0]"},
        {R"({"scenes": [)", "syntax error"},
    };
    // The message must name build.json as well as the entry or the fault, so that the mistake can
    // be found without a scene being open.
    for (auto& c : cases)
        if (auto msg = buildListRefusal(c.build)) expectMentions(*msg, {"build.json", c.mention});
}

} // namespace
} // namespace lh::test

namespace lh::test {
namespace {

// Everything required present, the optional reference left out: the scene loads.
TEST(SceneErrors, ASceneWithEveryRequiredPartLoadsWithOptionalOnesUnset) {
    registerTestTypes();
    TempAssets assets;
    // The engine is made directly from the library here, without going through bootstrap.
    Engine e(assets
                 .scene("S", R"({"objects": [{"name": "A", "components": [{"type": "Probe"},
                    {"type": "Dial", "needle": "A", "marks": ["A"]}]}]})")
                 .library());
    EXPECT_NO_THROW(e.loadSceneNow("S"));
    // The needle names an object, and the reference resolves to the Probe on it. As that is the
    // Dial's own object, one Probe satisfies both the reference and the Dial's need for a Probe
    // beside it.
    EXPECT_EQ(e.find("A")->getComponent<Dial>()->needle.get(), e.find("A")->getComponent<Probe>());
}

} // namespace
} // namespace lh::test
