/*
 * Shared fixture for the animation tests: it boots an engine on a small humanoid rig and steps it
 * by hand. SetUp copies the fixture clips and controllers into a temporary folder and empties the
 * event list and the log; a test then calls boot, which the accessors below depend on, and
 * advances time with run or tick. Events from the clips reach the listener component, which writes
 * them as text to one shared list.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/Bootstrap.h"
#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "tests/platform/core/Probe.h"
#include "tests/platform/core/TempAssets.h"

namespace lh::test {

// Hears the fixture clips' events as "name" or "name:arg".
class EventListener : public Component {
  public:
    void step(int foot) { events().push_back("step:" + std::to_string(foot)); }
    void jumped() { events().push_back("jumped"); }
    void died(std::string how) { events().push_back("died:" + how); }
    static void reflect(TypeBuilder<EventListener>& b) {
        b.op<&EventListener::step>().op<&EventListener::jumped>().op<&EventListener::died>();
    }
};

constexpr float kFrame = 1.0f / 60.0f;

// The fixture clips and controllers in a temporary assets folder, and a small humanoid rig:
// legs of two 0.45 m bones under the hips, a spine, chest and head, a left arm.
inline const char* kRigObjects = R"([
  {"name": "Rig", "components": [{"type": "Animator", "controller": "Test"},
                                 {"type": "EventListener"}],
   "children": [{"name": "Hips", "position": [0, 1, 0], "children": [
     {"name": "Spine", "position": [0, 0.1, 0], "children": [
       {"name": "Chest", "position": [0, 0.2, 0], "children": [
         {"name": "Head", "position": [0, 0.3, 0]},
         {"name": "LeftUpperArm", "position": [-0.2, 0.1, 0], "children": [
           {"name": "LeftLowerArm", "position": [-0.3, 0, 0], "children": [
             {"name": "LeftHand", "position": [-0.3, 0, 0]}]}]}]}]},
     {"name": "LeftUpperLeg", "position": [-0.1, 0, 0], "children": [
       {"name": "LeftLowerLeg", "position": [0, -0.45, 0], "children": [
         {"name": "LeftFoot", "position": [0, -0.45, 0]}]}]},
     {"name": "RightUpperLeg", "position": [0.1, 0, 0], "children": [
       {"name": "RightLowerLeg", "position": [0, -0.45, 0], "children": [
         {"name": "RightFoot", "position": [0, -0.45, 0]}]}]}]}]}])";

class AnimatorRig : public ::testing::Test {
  protected:
    void SetUp() override {
        registerTestTypes();
        // Must precede boot, since the default rig names this type in its scene text.
        TypeRegistry::get().add<EventListener>("EventListener");
        std::filesystem::copy(std::string(LONGHAUL_FIXTURES_DIR) + "/animation/animation",
                              assets.dir() + "/animation",
                              std::filesystem::copy_options::recursive);
        // The event list and the log are shared between tests, so what an earlier test left would
        // show up here.
        events().clear();
        Log::clear();
    }

    // Boots an engine on a scene of `objects` (the rig by default) and loads it.
    Engine& boot(const std::string& objects = kRigObjects) {
        // A test may boot many times in one assets folder, so each scene gets its own name: S1, S2
        // and so on.
        std::string name = "S" + std::to_string(++scenes);
        // Destroys the old engine before the new one is made; the assignment alone would do so
        // only afterwards. References to objects of the old engine are dangling from here on.
        booted.reset();
        booted = bootstrap(assets.scene(name, "{\"objects\": " + objects + "}").library());
        booted->loadSceneNow(name);
        return *booted;
    }
    Animator& animator(const std::string& path = "Rig") {
        return *booted->find(path)->getComponent<Animator>();
    }
    // The rig must have the bone: a missing one is a null pointer, dereferenced here without a
    // check.
    SceneObject& bone(const std::string& name) {
        return *animator().getBoneTransform(HumanBone(humanBoneIndex(name)));
    }
    void run(float seconds, float dt = kFrame) {
        // Rounds up to whole steps. The slack absorbs float error in the sum: 0.25 s is 15 frames,
        // and a sum just short of it would otherwise add a 16th.
        for (float t = 0; t < seconds - 1e-5f; t += dt)
            booted->tick(dt);
    }

    TempAssets assets;
    // Declared after the assets, so the engine is destroyed before its folder.
    std::unique_ptr<Engine> booted;
    int scenes = 0;
};

} // namespace lh::test
