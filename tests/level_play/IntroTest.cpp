#include "level_play/GameplayScene.h"
#include "level_play/LM_BranticTruck.h"
#include "level_play/Objective.h"
#include "level_play/TextTypeWritter.h"
#include "platform/Bootstrap.h"
#include "platform/ui/Text.h"

namespace lh::test {
namespace {

class Intro : public GameplayScene {};

// What the intro shows at its marks: cover, first shot, second shot, on-foot camera, panel.
struct Mark {
    double at;
    bool cover, shot1, shot2, camera, panel;
};

TEST_F(Intro, TimelineOfANormalLevelAndOfLevelThree) {
    const Mark normal[] = {
        {3, false, true, false, false, false},   {6.1, true, true, false, false, false},
        {8.1, false, false, true, false, false}, {13.1, true, false, true, false, false},
        {15.1, false, false, false, true, true},
    };
    open(7);
    for (const Mark& m : normal) {
        runUntil(m.at);
        SCOPED_TRACE(m.at);
        EXPECT_EQ(shown("Canvas/DarkScreen2"), m.cover);
        EXPECT_EQ(obj("Intro/Shot1").activeSelf(), m.shot1);
        EXPECT_EQ(obj("Intro/Shot2").activeSelf(), m.shot2);
        EXPECT_EQ(shown("CameraRig"), m.camera);
        EXPECT_EQ(shown("DriverCanvas/OnFootControls"), m.camera);
        EXPECT_EQ(shown("Canvas/InstructionPanel"), m.panel);
    }
    EXPECT_FALSE(obj("Intro").activeSelf()) << "the intro object goes when it ends";

    // Level 3 keeps the first shot (its animator loads the car later) and only hides its inner
    // part.
    open(3);
    runUntil(1);
    EXPECT_TRUE(shown("Intro/Shot1/TransporterCar")) << "the first shot shows what it will hide";
    EXPECT_EQ(obj("MapCube").parent(), &obj("Car1")) << "the map marker starts on the first car";
    EXPECT_EQ(obj("MapCube").localPosition(), Vec3::zero());
    runUntil(8.1);
    EXPECT_TRUE(obj("Intro/Shot1").activeSelf());
    EXPECT_FALSE(obj("Intro/Shot1/TransporterCar").activeSelf());
    EXPECT_TRUE(shown("Intro/Shot2"));
    runUntil(15.1);
    EXPECT_TRUE(shown("Intro")) << "level 3 keeps the intro object";
    EXPECT_TRUE(shown("Intro/Shot1"));
    EXPECT_FALSE(shown("Intro/Shot2"));
    EXPECT_TRUE(shown("Canvas/InstructionPanel"));
    EXPECT_TRUE(shown("CameraRig"));
}

// The shipped scene: each level number selects its own area and start points.
TEST_F(Intro, LevelSetupPlacesTruckAndDriverAndLabelsTheLevel) {
    openFullScene(7);
    runUntil(0.5);
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(shown("Levels/Level" + std::to_string(i)), i == 7) << i;
    Vec3 t = obj("Truck").position(), start = obj("StartPoints/Truck7").position();
    EXPECT_NEAR(t.x, start.x, 0.05f);
    EXPECT_NEAR(t.z, start.z, 0.05f);
    // Set down there; standing on the ground may settle him by a hair.
    EXPECT_LT(distance(obj("Driver").position(), obj("StartPoints/Driver7").position()), 1e-3f);
    EXPECT_EQ(comp<Text>("Canvas/LevelLabel").text, " 7");
    EXPECT_TRUE(shown("Truck"));
    EXPECT_FALSE(shown("Car1"));

    // Level 3 drives the first car; the exit button goes; the truck is placed but stays off.
    openFullScene(3);
    runUntil(0.5);
    EXPECT_TRUE(shown("Car1"));
    EXPECT_FALSE(obj("MainDriveCanvas/ControlsButtons/ExitButton").activeSelf());
    EXPECT_FALSE(shown("Truck"));
    EXPECT_EQ(obj("Truck").position(), obj("StartPoints/Truck3").position());

    // Mode 0: the layout stays as saved, the label still reads the level.
    openFullScene(10, 0);
    runUntil(0.5);
    for (int i = 1; i <= 10; ++i)
        EXPECT_FALSE(shown("Levels/Level" + std::to_string(i))) << i;
    EXPECT_EQ(comp<Text>("Canvas/LevelLabel").text, " 10");
}

TEST_F(Intro, ObjectiveTypesTheLevelsInstructionAndOffersCloseAfterFourSeconds) {
    open(7);
    while (!shown("Canvas/InstructionPanel"))
        tick();
    tick(); // the panel's first frame starts its routine
    double t0 = engine->time.unscaledTime;
    const Objective& objective = comp<Objective>("Canvas/InstructionPanel/ObjectivePanel");
    std::string expected = " " + objective.Instructions.at(6);
    runUntil(t0 + 0.12); // it waits 0.1 s before it writes
    EXPECT_EQ(comp<TextTypeWritter>("Canvas/InstructionPanel/ObjectivePanel/Text").m_text,
              expected);
    EXPECT_EQ(comp<Text>("Canvas/InstructionPanel/ObjectivePanel/Text").text.size() <
                  expected.size(),
              true)
        << "typed, not shown at once";
    runUntil(t0 + 4.08);
    EXPECT_FALSE(shown("Canvas/InstructionPanel/ObjectivePanel/OK"));
    runUntil(t0 + 4.12);
    EXPECT_TRUE(shown("Canvas/InstructionPanel/ObjectivePanel/OK"))
        << "4.1 s after its routine began";
    runFor(5);
    EXPECT_EQ(comp<Text>("Canvas/InstructionPanel/ObjectivePanel/Text").text, expected)
        << "typed out in full";
    click("Canvas/InstructionPanel/ObjectivePanel/OK");
    EXPECT_FALSE(shown("Canvas/InstructionPanel/ObjectivePanel"));
}

TEST(TypeWriter, AddsEveryCharacterTheFrameCoversAndKeepsTheRest) {
    registerAllTypes();
    auto eBooted = bootstrap(nullptr);
    Engine& e = *eBooted;
    SceneObject& o = e.createObject("Label");
    o.addComponent<Text>();
    auto* tw = o.addComponent<TextTypeWritter>();
    tw->m_characterInterval = 0.05f;
    e.tick(0.0f); // first frame: nothing accumulated
    tw->m_text = "Deliver";
    e.tick(0.12f);
    EXPECT_EQ(tw->m_partialText, "De");
    EXPECT_NEAR(tw->m_cumulativeDeltaTime, 0.02f, 1e-5);
    EXPECT_EQ(o.getComponent<Text>()->text, "De");
    e.time.timeScale = 0;
    e.tick(1.0f);
    EXPECT_EQ(tw->m_partialText, "De") << "it types on scaled time";
    e.time.timeScale = 1;
    tw->m_characterInterval = 0;
    e.tick(0.01f);
    EXPECT_EQ(tw->m_partialText, "Deliver") << "an interval of 0 types the rest at once";
    tw->m_text = "Deliver now";
    e.tick(0.01f);
    EXPECT_EQ(tw->m_partialText, "Deliver now") << "a new text goes on from the current length";
}

} // namespace
} // namespace lh::test
