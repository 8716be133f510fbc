// Any bytes as a clip file or as a controller file (a clip when they mention "length"), played by
// an animator on a small rig: the scene loads or is refused with a SceneError, and a loaded one
// steps through every state with odd parameter values and step lengths; nothing crashes, hangs
// or grows without bound.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "FuzzFolder.h"
#include "FuzzScene.h"
#include "app/GameTypes.h"
#include "platform/animation/Animator.h"

namespace {

namespace fs = std::filesystem;

// The controller playing the fuzzed clip "F" alone, in a blend and in a cross-fade.
constexpr const char* kClipController = R"({"format": 1,
  "parameters": {"v": "float", "go": "trigger"},
  "layers": [{"name": "Base", "states": [
      {"name": "A", "clip": "F"},
      {"name": "B", "blend": {"parameter": "v", "motions": [["F", 0], ["Walk", 1]]}},
      {"name": "C", "blend2d": {"x": "v", "y": "v", "motions": [["F", 0, 0], ["Walk", 1, 0], ["Idle", 0, 1]]}}],
    "transitions": [{"from": "A", "to": "B", "duration": 0.1, "when": [["go", "trigger"]]},
                    {"from": "B", "to": "C", "exitTime": 0.5, "duration": 0.2},
                    {"from": "Any", "to": "A", "when": [["v", ">", 5]]}]},
   {"name": "Top", "weight": 0.5, "mask": ["Spine"], "states": [{"name": "T", "clip": "F"}]}]})";

const std::string& folder() {
    static const std::string dir = [] {
        std::string t = lh::fuzz::makeFolder("fuzz-animation");
        lh::fuzz::copyGameAssets(t);
        fs::copy(std::string(LONGHAUL_SOURCE_DIR) + "/tests/fixtures/animation/animation",
                 fs::path(t) / "animation", fs::copy_options::recursive);
        std::ofstream(fs::path(t) / "animation/FuzzClip.controller.json") << kClipController;
        std::ofstream(fs::path(t) / "scenes/S.json") << R"({"format": 1, "objects": [
          {"name": "Clip", "components": [{"type": "Animator", "controller": "FuzzClip", "applyRootMotion": true}],
           "children": [{"name": "Hips", "position": [0, 1, 0], "children": [
             {"name": "Spine", "position": [0, 0.1, 0]},
             {"name": "LeftUpperLeg", "position": [-0.1, 0, 0], "children": [
               {"name": "LeftLowerLeg", "position": [0, -0.45, 0], "children": [
                 {"name": "LeftFoot", "position": [0, -0.45, 0]}]}]}]}]},
          {"name": "Ctrl", "components": [{"type": "Animator", "controller": "Fuzz"}],
           "children": [{"name": "Hips"}, {"name": "Head"}]}]})";
        lh::registerAllTypes();
        return t;
    }();
    return dir;
}

// Every parameter at odd values, every trigger set, every state of every layer played.
void shake(lh::Animator& a, float value) {
    for (auto& p : a.parameters) {
        a.setFloat(p.name, value);
        a.setBool(p.name, value > 0);
        a.setTrigger(p.name);
    }
    if (const lh::AnimatorController* c = a.controllerData())
        for (size_t l = 0; l < c->layers.size(); ++l)
            for (auto& s : c->layers[l].states) {
                a.play(std::string_view(s.name), int(l));
                a.advance(1.0f / 60);
            }
    a.setIKPosition(lh::AvatarIKGoal::LeftFoot, {value, value, value});
    a.setIKPositionWeight(lh::AvatarIKGoal::LeftFoot, 1);
    a.setLookAtPosition({value, 0, 1});
    a.setLookAtWeight(1, 1, 1, 1, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bool clip = std::string_view(reinterpret_cast<const char*>(data), size).find("\"length\"") !=
                std::string_view::npos;
    const char* file = clip ? "animation/clips/F.clip.json" : "animation/Fuzz.controller.json";
    // The other file is a good one.
    if (clip)
        std::ofstream(folder() + "/animation/Fuzz.controller.json")
            << R"({"format": 1, "layers": [{"name": "B", "states": [{"name": "I", "clip": "Idle"}]}]})";
    else
        std::ofstream(folder() + "/animation/clips/F.clip.json") << R"({"format": 1, "length": 1})";
    lh::fuzz::loadScene(folder(), file, data, size, [](lh::Engine& e) {
        for (const char* path : {"Clip", "Ctrl"}) {
            lh::Animator* a = e.find(path)->getComponent<lh::Animator>();
            for (float v : {0.0f, 0.7f, -3.0f, 1e9f, NAN, INFINITY})
                shake(*a, v);
            for (float dt : {0.0f, 1e-6f, 0.5f, 100.0f, -1.0f})
                a->advance(dt);
        }
    });
    return 0;
}
