// One animator step on a humanoid-sized rig (the 22 bones): a controller of three states (idle,
// a walk/run blend over "velocity", a jump left by its exit time), clips keying every bone, and
// a component setting both feet's IK goals in each IK pass. The velocity sweeps so that the
// idle and locomotion states cross-fade, and a jump is triggered every two seconds. Reports the
// time per step and the heap allocations per step (none in steady state).

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/GameTypes.h"
#include "bench/AllocCounter.h"
#include "platform/Bootstrap.h"
#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
#include "platform/scene/SceneLibrary.h"

namespace lh {
namespace {

namespace fs = std::filesystem;
constexpr float kFrame = 1.0f / 60.0f;

// Plants both feet a little ahead of the hips, as foot placement would.
class BenchFeet : public Component {
  public:
    void onAnimatorIK(int) override {
        Animator& a = *getComponent<Animator>();
        Vec3 p = object().position();
        a.setIKPosition(AvatarIKGoal::LeftFoot, p + Vec3(-0.1f, 0.12f, 0.15f));
        a.setIKPosition(AvatarIKGoal::RightFoot, p + Vec3(0.1f, 0.08f, -0.1f));
        a.setIKPositionWeight(AvatarIKGoal::LeftFoot, 1);
        a.setIKPositionWeight(AvatarIKGoal::RightFoot, 1);
        a.setIKRotation(AvatarIKGoal::LeftFoot, Quat::euler(10, 0, 0));
        a.setIKRotationWeight(AvatarIKGoal::LeftFoot, 1);
    }
};

// A clip keying every bone three times a pass, with a root curve and one event.
std::string clip(float length, bool loop, float swing, float forward) {
    std::string bones;
    for (size_t b = 0; b < kHumanBoneNames.size(); ++b) {
        float s = swing * float(b % 3 + 1);
        bones += (b ? ", \"" : "\"") + std::string(kHumanBoneNames[b]) +
                 "\": {\"rotation\": [[0, [" + std::to_string(s) + ", 0, 0]], [" +
                 std::to_string(length / 2) + ", [" + std::to_string(-s) + ", " +
                 std::to_string(s / 2) + ", 0]], [" + std::to_string(length) + ", [" +
                 std::to_string(s) + ", 0, 0]]]}";
    }
    return "{\"format\": 1, \"length\": " + std::to_string(length) +
           ", \"loop\": " + (loop ? "true" : "false") + ", \"bones\": {" + bones +
           ", \"Hips\": {\"position\": [[0, [0, 0, 0]], [" + std::to_string(length / 2) +
           ", [0, 0.05, 0]], [" + std::to_string(length) +
           ", [0, 0, 0]]]}}, \"root\": {\"position\": [[0, [0, 0, 0]], [" + std::to_string(length) +
           ", [0, 0, " + std::to_string(forward) +
           "]]]}, \"events\": [{\"time\": " + std::to_string(length / 2) +
           ", \"function\": \"nothing\"}]}";
}

constexpr const char* kController = R"({"format": 1,
  "parameters": {"velocity": "float", "jump": "trigger"},
  "layers": [{"name": "Base", "entry": "Idle",
    "states": [{"name": "Idle", "clip": "Idle"},
               {"name": "Locomotion", "blend": {"parameter": "velocity",
                  "motions": [["Idle", 0], ["Walk", 0.5], ["Run", 1.5]]}},
               {"name": "Jump", "clip": "Jump"}],
    "transitions": [{"from": "Idle", "to": "Locomotion", "duration": 0.2, "when": [["velocity", ">", 0.1]]},
                    {"from": "Locomotion", "to": "Idle", "duration": 0.2, "when": [["velocity", "<", 0.1]]},
                    {"from": "Any", "to": "Jump", "duration": 0.1, "when": [["jump", "trigger"]]},
                    {"from": "Jump", "to": "Idle", "exitTime": 0.9, "duration": 0.15}]}]})";

// The rig: the 22 bones in a humanoid's hierarchy.
std::string rig() {
    auto bone = [](const char* name, const char* pos, const std::string& kids = "") {
        return std::string("{\"name\": \"") + name + "\", \"position\": " + pos +
               (kids.empty() ? "" : ", \"children\": [" + kids + "]") + "}";
    };
    auto arm = [&](const char* side, float x) {
        std::string s = side;
        std::string hand =
            bone((s + "Hand").c_str(), ("[" + std::to_string(x) + ", 0, 0]").c_str());
        std::string lower =
            bone((s + "LowerArm").c_str(), ("[" + std::to_string(x) + ", 0, 0]").c_str(), hand);
        std::string upper = bone((s + "UpperArm").c_str(),
                                 ("[" + std::to_string(x / 2) + ", 0, 0]").c_str(), lower);
        return bone((s + "Shoulder").c_str(), ("[" + std::to_string(x / 3) + ", 0.1, 0]").c_str(),
                    upper);
    };
    auto leg = [&](const char* side, float x) {
        std::string s = side;
        std::string toes = bone((s + "Toes").c_str(), "[0, -0.05, 0.12]");
        std::string foot = bone((s + "Foot").c_str(), "[0, -0.45, 0]", toes);
        std::string lower = bone((s + "LowerLeg").c_str(), "[0, -0.45, 0]", foot);
        return bone((s + "UpperLeg").c_str(), ("[" + std::to_string(x) + ", 0, 0]").c_str(), lower);
    };
    std::string head = bone("Neck", "[0, 0.1, 0]", bone("Head", "[0, 0.1, 0]"));
    std::string upperChest = bone("UpperChest", "[0, 0.15, 0]",
                                  head + ", " + arm("Left", -0.3f) + ", " + arm("Right", 0.3f));
    std::string spine = bone("Spine", "[0, 0.1, 0]", bone("Chest", "[0, 0.15, 0]", upperChest));
    std::string hips =
        bone("Hips", "[0, 1, 0]", spine + ", " + leg("Left", -0.1f) + ", " + leg("Right", 0.1f));
    return R"({"objects": [{"name": "Rig", "components": [
        {"type": "Animator", "controller": "Bench"}, {"type": "BenchFeet"}], "children": [)" +
           hips + "]}]}";
}

class AnimatorRun {
  public:
    AnimatorRun() {
        registerAllTypes();
        TypeRegistry::get().add<BenchFeet>("BenchFeet");
        dir_ = (fs::temp_directory_path() / ("lh-animator-bench-" + std::to_string(getpid())))
                   .string();
        fs::create_directories(dir_ + "/animation/clips");
        fs::create_directories(dir_ + "/scenes");
        write("build.json", R"({"scenes": ["Rig"]})");
        write("scenes/Rig.json", rig());
        write("animation/Bench.controller.json", kController);
        write("animation/clips/Idle.clip.json", clip(2, true, 2, 0));
        write("animation/clips/Walk.clip.json", clip(1, true, 15, 1.4f));
        write("animation/clips/Run.clip.json", clip(0.7f, true, 30, 2.8f));
        write("animation/clips/Jump.clip.json", clip(0.8f, false, 20, 0.5f));
        engine_ = bootstrap(std::make_shared<SceneLibrary>(dir_));
        engine_->loadSceneNow("Rig");
        animator_ = engine_->find("Rig")->getComponent<Animator>();
        animator_->applyRootMotion = true;
    }
    ~AnimatorRun() {
        engine_.reset();
        fs::remove_all(dir_);
    }
    // One step: parameters as a character sets them, then the animator's own step.
    void step() {
        ++frame_;
        float v = 1 + std::sin(float(frame_) * 0.01f) * 1.2f;
        animator_->setFloat("velocity", v);
        if (frame_ % 120 == 0) animator_->setTrigger("jump");
        animator_->advance(kFrame);
    }

  private:
    void write(const std::string& rel, const std::string& text) {
        std::ofstream(dir_ + "/" + rel) << text;
    }
    std::string dir_;
    std::unique_ptr<Engine> engine_;
    Animator* animator_ = nullptr;
    long frame_ = 0;
};

void BM_AnimatorStep(benchmark::State& state) {
    AnimatorRun run;
    for (int i = 0; i < 600; ++i) // through every state and transition once
        run.step();
    countAllocationsPerStep(state, "allocs/step", [&] { run.step(); });
}
BENCHMARK(BM_AnimatorStep)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace lh
