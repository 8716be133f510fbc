// Frames of a kit car or motorcycle driven in circles on flat ground, with its driver's orbit
// camera swinging behind it: the vehicle's input, ground probe, overturn box, wheel torques,
// anti-roll bar or lean and its mesh-collider copy, and the camera's follow, line query and
// swing-back. Counts heap allocations per steady frame (the target is none).

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/GameTypes.h"
#include "bench/AllocCounter.h"
#include "character/ThirdPersonController.h"
#include "platform/Bootstrap.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneLibrary.h"
#include "vehicle/Vehicle.h"

namespace lh {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

void BM_KitVehicleFrame(benchmark::State& state) {
    const bool bike = state.range(0) != 0;
    registerAllTypes();
    std::string file = (std::filesystem::temp_directory_path() /
                        ("lh-vehicle-bench-" + std::to_string(getpid()) + ".json"))
                           .string();
    std::ofstream(file) << R"({"format": 1, "objects": [
        {"template": "KitHud", "name": "Hud"},
        {"name": "Player", "tag": "Player",
         "components": [{"type": "ThirdPersonController", "HumanoidSpine": "Player/Spine"}],
         "children": [{"name": "Spine", "position": [0, 1.2, 0]}]},
        {"template": "CameraRig", "name": "Rig", "position": [0, 1.5, -5]},
        {"name": "Ground", "layer": "Terrain", "position": [0, -0.5, 0],
         "components": [{"type": "Collider", "size": [2000, 1, 2000]}]},
        {"template": ")" << (bike ? "KitMotorcycle" : "KitCar")
                        << R"(", "name": "Vehicle", "position": [0, 0.4, 0]}]})";
    auto lib = std::make_shared<SceneLibrary>(SceneLibrary::defaultAssetsDir());
    std::string scene = lib->addSceneFile(file);
    auto booted = bootstrap(lib);
    Engine& e = *booted;
    e.loadSceneNow(scene);
    std::filesystem::remove(file);
    Input& in = *e.servers().input;
    auto* pl = e.findObjectOfType<ThirdPersonController>();
    auto* vehicle = e.findObjectOfType<Vehicle>();
    if (!pl || !vehicle) {
        state.SkipWithError("no driver or vehicle");
        return;
    }
    pl->IsDriving = true;
    pl->VehicleInArea = vehicle;
    e.tick(kFrame);
    long frame = 0;
    auto step = [&] {
        vehicle->IsOn = true;
        in.setValue("Vertical", 0.4f);
        in.setValue("Horizontal", std::sin(float(frame) * 0.01f));
        in.setValue("Mouse X", frame % 600 < 60 ? 0.3f : 0); // input now and then, then swings
        e.tick(kFrame);
        ++frame;
    };
    for (int i = 0; i < 120; ++i)
        step(); // first frames, list building
    countAllocationsPerStep(state, "allocs/frame", step);
}
BENCHMARK(BM_KitVehicleFrame)->Arg(0)->Arg(1)->ArgName("motorcycle");

} // namespace
} // namespace lh
