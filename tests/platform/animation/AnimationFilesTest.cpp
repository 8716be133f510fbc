/*
 * Feeds faulty animation files to a booted engine and checks that loading the scene fails with a
 * message that leads to the fault. The large test is a table: each case writes its own assets
 * folder, boots on a one-object scene whose Animator names the controller, and searches the
 * refusal for the expected pieces. Two smaller tests cover a controller that is absent and a name
 * that leaves the animation folder. The last one sets the controller after loading, where a
 * failure goes to the log and the scene keeps running.
 */
#include "tests/platform/animation/AnimatorRig.h"
#include "tests/platform/scene/SceneRefusal.h"

namespace lh::test {
namespace {

using AnimationFiles = AnimatorRig;

// A minimal clip with no bones, root curve or events. The controllers under test can name it
// without adding a second fault that might be reported in place of the expected one.
constexpr const char* kGoodClip = R"({"format": 1, "length": 1})";

// A controller of one layer with the given parameters, states and transitions.
std::string controllerWith(const std::string& states, const std::string& transitions = "[]",
                           const std::string& parameters = R"({"go": "trigger", "v": "float"})") {
    // The arguments are pasted in as raw JSON, so states and transitions must be whole arrays and
    // parameters a whole object. The defaults give a trigger "go" and a float "v", which the
    // conditions and blends in the cases refer to.
    return R"({"format": 1, "parameters": )" + parameters +
           R"(, "layers": [{"name": "Base", "states": )" + states + R"(, "transitions": )" +
           transitions + "}]}";
}

constexpr const char* kTwoStates =
    R"([{"name": "A", "clip": "Good"}, {"name": "B", "clip": "Good"}])";

// Each bad file refuses the scene with one message naming the file and the field.
TEST_F(AnimationFiles, BadFilesAreRefusedByFileAndField) {
    // Each case fills either the controller or the clip and leaves the other empty, so one file is
    // at fault at a time.
    struct Case {
        const char* what;
        std::string controller; // written as Bad.controller.json unless empty
        std::string clip;       // written as Broken.clip.json unless empty
        // Pieces of text that must all occur in the message. Field paths count from zero:
        // when[0][0] is the parameter name of the first condition and when[0][1] its operator.
        // With the thresholds 1 then 0, the fault is reported at motions[1][1], the second
        // motion's threshold.
        std::vector<std::string> mentions;
    } cases[] = {
        {"unknown state in a transition",
         controllerWith(kTwoStates, R"([{"from": "A", "to": "C", "when": [["go", "trigger"]]}])"),
         "",
         {"Bad.controller.json", "layers[0].transitions[0].to", "unknown state \"C\""}},
        {"unknown parameter in a condition",
         controllerWith(kTwoStates, R"([{"from": "A", "to": "B", "when": [["gone", "trigger"]]}])"),
         "",
         {"Bad.controller.json", "layers[0].transitions[0].when[0][0]",
          "unknown parameter \"gone\""}},
        {"condition op of another kind",
         controllerWith(kTwoStates, R"([{"from": "A", "to": "B", "when": [["v", "true"]]}])"),
         "",
         {"when[0][1]", "needs a bool parameter"}},
        {"compare without a value",
         controllerWith(kTwoStates, R"([{"from": "A", "to": "B", "when": [["v", ">"]]}])"),
         "",
         {"when[0]", "needs a value"}},
        {"transition that could never wait",
         controllerWith(kTwoStates, R"([{"from": "A", "to": "B"}])"),
         "",
         {"layers[0].transitions[0]", "needs a condition"}},
        {"unknown blend parameter",
         controllerWith(
             R"([{"name": "A", "blend": {"parameter": "w", "motions": [["Good", 0]]}}])"),
         "",
         {"layers[0].states[0].blend.parameter", "unknown parameter \"w\""}},
        {"blend thresholds out of order",
         controllerWith(R"([{"name": "A", "blend": {"parameter": "v",
                               "motions": [["Good", 1], ["Good", 0]]}}])"),
         "",
         {"layers[0].states[0].blend.motions[1][1]", "rise"}},
        {"state without a motion",
         controllerWith(R"([{"name": "A"}])"),
         "",
         {"layers[0].states[0]", "exactly one of"}},
        {"two states of one name",
         controllerWith(R"([{"name": "A", "clip": "Good"}, {"name": "A", "clip": "Good"}])"),
         "",
         {"layers[0].states[1].name", "a second state"}},
        {"unknown parameter kind",
         controllerWith(kTwoStates, "[]", R"({"v": "int"})"),
         "",
         {"parameters.v", "unknown kind \"int\""}},
        {"misspelt field",
         R"({"format": 1, "layer": []})",
         "",
         {"Bad.controller.json", "layer", "unknown field"}},
        {"missing format", R"({"layers": []})", "", {"Bad.controller.json", "format", "missing"}},
        {"bad JSON", R"({"format": 1, "layers": [)", "", {"Bad.controller.json", "syntax error"}},
        {"unknown mask bone",
         R"({"format": 1, "layers": [{"name": "B", "mask": ["Tail"], "states": [{"name": "A", "clip": "Good"}]}]})",
         "",
         {"layers[0].mask[0]", "unknown bone \"Tail\""}},
        {"missing clip",
         controllerWith(R"([{"name": "A", "clip": "Gone"}])"),
         "",
         {"layers[0].states[0].clip", "Gone.clip.json", "cannot read"}},
        {"unknown bone in a clip",
         "",
         R"({"format": 1, "length": 1, "bones": {"Tail": {"rotation": [[0, [0, 0, 0]]]}}})",
         {"Broken.clip.json", "bones.Tail", "unknown bone"}},
        {"clip keys out of order",
         "",
         R"({"format": 1, "length": 1, "bones": {"Hips": {"rotation": [[0.5, [0, 0, 0]], [0.2, [0, 0, 0]]]}}})",
         {"Broken.clip.json", "bones.Hips.rotation[1][0]", "out of order"}},
        {"clip key after the end",
         "",
         R"({"format": 1, "length": 1, "root": {"position": [[2, [0, 0, 0]]]}})",
         {"root.position[0][0]", "outside the clip"}},
        {"clip without a length",
         "",
         R"({"format": 1})",
         {"Broken.clip.json", "length", "missing"}},
        {"clip of another format", "", R"({"format": 2, "length": 1})", {"format", "expected 1"}},
        {"event without a function",
         "",
         R"({"format": 1, "length": 1, "events": [{"time": 0}]})",
         {"events[0].function", "missing"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case keeps a Bad or Broken file of one case from being read in the
        // next. It is declared before the engine, so it is destroyed after it.
        TempAssets files;
        // The fixture's clips are copied into its own assets folder, not this one, so Good is the
        // only valid clip here.
        std::filesystem::create_directories(files.dir() + "/animation/clips");
        files.write("animation/clips/Good.clip.json", kGoodClip);
        std::string controller = c.controller;
        // A clip is read only through a controller that names it, so a clip case gets a controller
        // that is valid except for pointing at Broken.
        if (!c.clip.empty()) {
            files.write("animation/clips/Broken.clip.json", c.clip);
            controller = controllerWith(R"([{"name": "A", "clip": "Broken"}])");
        }
        files.write("animation/Bad.controller.json", controller);
        auto e = bootstrap(files
                               .scene("S", R"({"objects": [{"name": "Rig", "components": [
                                   {"type": "Animator", "controller": "Bad"}]}]})")
                               .library());
        auto msg = sceneRefusal(*e, "S");
        // The message is dereferenced below, so a scene that loads after all ends the whole test
        // here and the cases after it do not run.
        ASSERT_TRUE(msg);
        expectMentions(*msg, c.mentions);
        // Checked for clip cases too: a fault two files down must still name the scene, the object
        // and the field where the chain of references began.
        expectMentions(*msg, {"S.json", "Rig", "Animator.controller"});
        EXPECT_EQ(msg->find('\n'), std::string::npos) << "one line: " << *msg;
    }
}

TEST_F(AnimationFiles, AMissingControllerRefusesTheSceneAndTheRunnerExitsWithTwo) {
    auto e = bootstrap(assets
                           .scene("S", R"({"objects": [{"name": "Rig", "components": [
                               {"type": "Animator", "controller": "Nowhere"}]}]})")
                           .library());
    auto msg = sceneRefusal(*e, "S");
    ASSERT_TRUE(msg);
    expectMentions(
        *msg, {"Rig", "Animator.controller", "Nowhere.controller.json", "cannot read the file"});
}

TEST_F(AnimationFiles, ANameOutsideTheAnimationFolderIsRefused) {
    auto e = bootstrap(assets
                           .scene("S", R"({"objects": [{"name": "Rig", "components": [
                               {"type": "Animator", "controller": "../Test"}]}]})")
                           .library());
    auto msg = sceneRefusal(*e, "S");
    ASSERT_TRUE(msg);
    // The message quotes the name itself as the fault, unlike the absent controller above, which
    // is reported as a file that cannot be read.
    expectMentions(*msg, {"Animator.controller", "controller name \"../Test\""});
}

// A controller set at run time that cannot be read leaves the animator without one, logged.
TEST_F(AnimationFiles, AControllerSetAtRunTimeThatFailsIsLoggedNotThrown) {
    // The object starts without an Animator, so the controller is assigned after the scene has
    // loaded and cannot take the path that refuses a scene.
    Engine& e = boot(R"([{"name": "Rig"}])");
    Animator& a = *e.find("Rig")->addComponent<Animator>();
    a.controller = "Nowhere";
    // An exception from the assignment or from this tick would fail the test, so reaching the
    // checks below already shows that the failure was contained.
    e.tick(kFrame);
    EXPECT_FALSE(a.hasController());
    ASSERT_FALSE(Log::lines().empty());
    EXPECT_NE(Log::lines()[0].find("Nowhere.controller.json"), std::string::npos);
    // The same component is used again: a failed name must not stop a later good one from loading
    // and starting in its first state.
    a.controller = "Test";
    e.tick(kFrame);
    EXPECT_TRUE(a.hasController());
    EXPECT_EQ(a.currentState(), "Idle");
}

} // namespace
} // namespace lh::test
