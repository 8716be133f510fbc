/*
 * Checks how a template instance is combined with the overrides written where it is placed, and
 * from which root each reference path is followed: a path in a template starts at that template's
 * root, a path in a scene starts at the scene. The fixture's load writes the car template and a
 * scene and boots an engine, and probe then picks out the components to compare. Extra templates
 * have to be written before load, and probe works only after it. Comparing addresses shows that a
 * reference reached the right copy.
 */
#include <gtest/gtest.h>

#include "platform/Bootstrap.h"
#include "tests/platform/core/Probe.h"
#include "tests/platform/core/TempAssets.h"
#include "tests/platform/scene/SceneRefusal.h"

namespace lh::test {
namespace {

// A car described once: two probes on its root (the second points at a wheel), a wheel whose
// holder points at the root's first probe. References in a template start at its root.
constexpr const char* kCar = R"({"format": 1, "name": "Car", "tag": "Vehicle",
  "components": [{"type": "Probe", "label": "body", "counter": 1, "other": "Wheel"},
                 {"type": "Probe", "label": "horn", "speed": 2}],
  "children": [{"name": "Wheel", "position": [1, 0, 2],
                "components": [{"type": "Holder", "probe": "."}]}]})";

// GoogleTest makes a new fixture for each test, so no files or engine carry over from one to the
// next.
class Templates : public ::testing::Test {
  protected:
    void SetUp() override { registerTestTypes(); }
    // The scene is always written as S. A second call would destroy the previous engine, and with
    // it every object and probe reference taken from it.
    Engine& load(const std::string& scene) {
        engine = std::make_unique<Engine>(assets.templ("Car", kCar).scene("S", scene).library());
        engine->loadSceneNow("S");
        return *engine;
    }
    // nth counts only the Probe components, from 0 and in component order. A missing object or
    // probe throws, which fails the test with the path in the message instead of returning a null
    // to every caller.
    Probe& probe(const std::string& path, size_t nth = 0) {
        SceneObject* o = engine->find(path);
        if (!o) throw std::runtime_error("no " + path);
        size_t seen = 0;
        // seen grows only when the cast succeeds, so other components do not shift the count. For
        // nth 1 on a car, body compares 0 with 1 and is passed over, then horn compares 1 with 1
        // and is returned.
        for (auto& c : o->components())
            if (auto* p = dynamic_cast<Probe*>(c.get()); p && seen++ == nth) return *p;
        throw std::runtime_error("no probe " + std::to_string(nth) + " on " + path);
    }
    // Declared before engine and so destroyed after it, which keeps the asset folder in place for
    // as long as the engine lives.
    TempAssets assets;
    std::unique_ptr<Engine> engine;
};

TEST_F(Templates, AnInstanceWithoutOverridesIsTheTemplate) {
    Engine& e = load(R"({"objects": [{"template": "Car", "name": "Red"},
                                     {"template": "Car", "name": "Blue", "position": [10, 0, 0]}]})");
    for (const char* car : {"Red", "Blue"}) {
        EXPECT_EQ(e.find(car)->tag, "Vehicle");
        EXPECT_EQ(probe(car).counter, 1);
        // With two cars in the scene, a path resolved once and shared between the instances would
        // fail for one of them.
        EXPECT_EQ(probe(car).other.get(), e.find(std::string(car) + "/Wheel")) << car;
        EXPECT_EQ(e.find(std::string(car) + "/Wheel")->getComponent<Holder>()->probe.get(),
                  &probe(car))
            << "\".\" is the instance's own root";
    }
    // The wheel's place in the world is the car's plus its own offset: 10 + 1, 0 + 0, 0 + 2.
    EXPECT_EQ(e.find("Blue/Wheel")->position(), (Vec3{11, 0, 2}));
}

TEST_F(Templates, OverridesChangeOnlyWhatTheyName) {
    // Entries are matched to the template's components by type and order. The first two Probe
    // entries change body and horn, the third finds no partner and is added, and so is the Holder,
    // as the car's root has none. Children are matched by name: Wheel is changed and Roof is new.
    Engine& e = load(R"({"objects": [
      {"name": "Garage"},
      {"template": "Car", "name": "Red", "tag": "Player", "active": false, "position": [0, 1, 0],
       "components": [{"type": "Probe", "counter": 7, "other": "Garage"},
                      {"type": "Probe", "enabled": false},
                      {"type": "Probe", "label": "added"},
                      {"type": "Holder", "probe": "Red"}],
       "children": [{"name": "Wheel", "position": [-1, 0, 2]},
                    {"name": "Roof", "components": [{"type": "Probe", "other": "Red"}]}]}]})");
    SceneObject& red = *e.find("Red");
    EXPECT_EQ(red.tag, "Player");
    EXPECT_FALSE(red.activeSelf());
    EXPECT_EQ(red.localPosition(), (Vec3{0, 1, 0}));
    Probe& body = probe("Red");
    EXPECT_EQ(body.label, "body") << "fields not overridden keep the template's value";
    EXPECT_EQ(body.counter, 7);
    EXPECT_EQ(body.other.get(), e.find("Garage")) << "an override's paths start at the scene";
    Probe& horn = probe("Red", 1);
    EXPECT_EQ(horn.label, "horn") << "the second entry of a type changes the second component";
    EXPECT_FALSE(horn.enabled());
    EXPECT_FLOAT_EQ(horn.speed, 2);
    EXPECT_EQ(probe("Red", 2).label, "added") << "entries past the template's are added";
    // The path names an object, and the reference settles on the first of its three probes.
    EXPECT_EQ(red.getComponent<Holder>()->probe.get(), &body) << "a component added by the scene";
    EXPECT_EQ(red.childCount(), 2u) << "the wheel is changed, not doubled";
    EXPECT_EQ(e.find("Red/Wheel")->localPosition(), (Vec3{-1, 0, 2}));
    // The scene's entry for Wheel gives only a position, so its Holder keeps the "." from the
    // template.
    EXPECT_EQ(e.find("Red/Wheel")->getComponent<Holder>()->probe.get(), &body)
        << "the template's own paths still start at its root";
    EXPECT_EQ(probe("Red/Roof").other.get(), &red);
}

// Added children move the template's ones in memory; an override after them must still find
// its child.
TEST_F(Templates, AnOverrideAfterAddedChildrenStillChangesItsChild) {
    std::string added;
    for (int i = 0; i < 20; ++i)
        added += R"({"name": "Part)" + std::to_string(i) + R"("}, )";
    Engine& e = load(R"({"objects": [{"template": "Car", "name": "Red", "children": [)" + added +
                     R"({"name": "Wheel", "position": [-1, 0, 2]}]}]})");
    // The 20 parts and the one Wheel; 22 would mean that the last entry added a second wheel.
    EXPECT_EQ(e.find("Red")->childCount(), 21u);
    EXPECT_EQ(e.find("Red/Wheel")->localPosition(), (Vec3{-1, 0, 2}));
}

// The empty Probe entry under Load changes nothing but takes the place of the car's first probe,
// so that the next entry reaches the horn. Without it, Deck would be set on body.
TEST_F(Templates, TemplatesInsideTemplatesResolveEachFileFromItsOwnRoot) {
    // A transporter carries a car and points the car's horn at its own deck.
    assets.templ("Transporter", R"({"children": [{"name": "Deck"},
        {"template": "Car", "name": "Load", "components": [{"type": "Probe"}, {"type": "Probe", "other": "Deck"}]}]})");
    // The root of this template is itself a Car instance, so "Wheel" is looked up below that same
    // object.
    assets.templ("RedCar", R"({"template": "Car", "components": [{"type": "Probe", "label": "red",
        "other": "Wheel"}]})");
    // The scene reaches through two templates, from T to Load to Wheel, by repeating the child
    // names; no entry there names a template, so each one changes an existing child.
    Engine& e = load(R"({"objects": [
      {"template": "Transporter", "name": "T", "children": [
        {"name": "Load", "children": [{"name": "Wheel", "components": [{"type": "Holder", "probe": "T/Load"}]}]}]},
      {"template": "RedCar", "name": "R"}]})");
    EXPECT_EQ(probe("T/Load", 1).other.get(), e.find("T/Deck"))
        << "written in the transporter: from the transporter's root";
    EXPECT_EQ(probe("T/Load").other.get(), e.find("T/Load/Wheel")) << "the car's own: from the car";
    EXPECT_EQ(e.find("T/Load/Wheel")->getComponent<Holder>()->probe.get(), &probe("T/Load"))
        << "written in the scene: from the scene";
    EXPECT_EQ(probe("R").label, "red");
    EXPECT_EQ(probe("R").other.get(), e.find("R/Wheel")) << "a template made from a template";
    // RedCar does not set a tag, so the value has come through from Car.
    EXPECT_EQ(e.find("R")->tag, "Vehicle");
}

TEST_F(Templates, BadOverridesNameTheFileThatHasThem) {
    // The second case fails although the car has a wheel: a scene's path starts at the scene,
    // where it would be "C/Wheel". In the last case the entry names a template of its own, so it
    // is a new child and not an override, and its name clashes with the existing Wheel.
    struct Case {
        const char* what;
        const char* scene;
        std::vector<std::string> mentions;
    } cases[] = {
        {"unknown field",
         R"({"objects": [{"template": "Car", "name": "C",
            "components": [{"type": "Probe", "cuonter": 1}]}]})",
         {"S.json", "C", "Probe.cuonter", "unknown field"}},
        {"reference to nothing",
         R"({"objects": [{"template": "Car", "name": "C",
            "components": [{"type": "Probe", "other": "Wheel"}]}]})",
         {"S.json", "C: Probe.other", "no object \"Wheel\""}},
        {"a child changed twice",
         R"({"objects": [{"template": "Car", "name": "C",
            "children": [{"name": "Wheel"}, {"name": "Wheel", "active": false}]}]})",
         {"C/Wheel", "two entries change this child"}},
        {"a template child named like one of the template's",
         R"({"objects": [{"template": "Car",
            "name": "C", "children": [{"template": "Car", "name": "Wheel"}]}]})",
         {"C/Wheel", "two children share this name"}},
    };
    for (auto& c : cases) {
        TempAssets local;
        auto eBooted = bootstrap(local.templ("Car", kCar).scene("S", c.scene).library());
        SCOPED_TRACE(c.what);
        // A scene that loads has already been recorded as a failure, and the trace above adds the
        // case's name to it.
        if (auto msg = sceneRefusal(*eBooted, "S")) expectMentions(*msg, c.mentions);
    }
}

TEST_F(Templates, InstantiatedAtRunTimeLikeInAScene) {
    Engine& e = load(
        R"({"objects": [{"name": "Spawner", "components": [{"type": "Holder", "spawn": "Car"}]}]})");
    // The scene holds no car, so everything checked below comes from this call.
    SceneObject* car = e.instantiate(TemplateRef{"Car"}, {5, 0, 0}, Quat::identity());
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->getComponent<Probe>()->other.get(), car->find("Wheel"));
    // A bad template name gives null at run time, where the same kind of name in a scene file
    // throws a SceneError.
    EXPECT_EQ(e.instantiate(TemplateRef{"../Car"}, {}, Quat::identity()), nullptr);
}

} // namespace
} // namespace lh::test
