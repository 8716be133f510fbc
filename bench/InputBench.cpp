// Frames of the kit's HUD with every input device busy: a finger on the stick and one on the
// camera area moving each frame, the mouse moving, the game controller's sticks changing and a
// key going down and up in turn, while a component reads every axis and button of the facade.
// Counts heap allocations per steady frame (the target is none) and the frame's CPU time.

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/GameTypes.h"
#include "bench/AllocCounter.h"
#include "input_hud/TovInput.h"
#include "platform/Bootstrap.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/ui/WidgetServer.h"

namespace lh {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Reads the whole facade each frame, as the character and the camera do.
class FacadeReader : public Component {
  public:
    float sum = 0;
    void update() override {
        for (int a = 0; a < 4; ++a)
            sum += TovInput::GetAxis(TovInput::Axis(a));
        for (int b = 0; b < 11; ++b)
            sum += float(TovInput::GetButton(TovInput::Buttons(b))) +
                   float(TovInput::GetButtonDown(TovInput::Buttons(b))) +
                   float(TovInput::GetButtonUp(TovInput::Buttons(b)));
    }
    static void reflect(TypeBuilder<FacadeReader>&) {}
};

void BM_InputFrame(benchmark::State& state) {
    const bool mobile = state.range(0) != 0;
    registerAllTypes();
    TypeRegistry::get().add<FacadeReader>("FacadeReader");
    std::string file = (std::filesystem::temp_directory_path() /
                        ("lh-input-bench-" + std::to_string(getpid()) + ".json"))
                           .string();
    std::ofstream(file) << R"({"format": 1, "objects": [
        {"name": "Reader", "components": [{"type": "FacadeReader"}]},
        {"template": "KitHud", "name": "Hud",
         "components": [{"type": "GameManagerAndUI", "IsMobile": )"
                        << (mobile ? "true" : "false") << "}]}]}";
    auto lib = std::make_shared<SceneLibrary>(SceneLibrary::defaultAssetsDir());
    std::string scene = lib->addSceneFile(file);
    auto booted = bootstrap(lib);
    Engine& e = *booted;
    e.loadSceneNow(scene);
    std::filesystem::remove(file);
    Input& in = *e.servers().input;
    auto centre = [&](const char* path) {
        SceneObject* o = e.find(path);
        auto r = o ? WidgetServer::current().screenRect(*o) : std::nullopt;
        return r ? r->centre() : Vec3{};
    };
    Vec3 stick = centre("Hud/MobileUI/Walking/Joystick");
    Vec3 area = centre("Hud/MobileUI/Touch");
    e.tick(kFrame);
    e.pointerAt(stick, PointerKind::Down, 0);
    in.setTouch(0, stick);
    e.pointerAt(area, PointerKind::Down, 1);
    in.setTouch(1, area);
    long frame = 0;
    auto step = [&] {
        float s = std::sin(float(frame) * 0.1f);
        Vec3 d{40 * s, 30 * s, 0};
        e.pointerAt(stick + d, PointerKind::Drag, 0);
        in.setTouch(0, stick + d);
        e.pointerAt(area - d, PointerKind::Drag, 1);
        in.setTouch(1, area - d);
        in.addMouseDelta(3 * s, -2 * s);
        in.setPadAxis("leftx", s);
        in.setPadAxis("righttrigger", s * s);
        in.setKey("Space", frame % 2 == 0);
        in.setPadButton("a", frame % 3 == 0);
        e.tick(kFrame);
        ++frame;
    };
    for (int i = 0; i < 30; ++i)
        step(); // first frames, list building
    countAllocationsPerStep(state, "allocs/frame", step);
}
BENCHMARK(BM_InputFrame)->Arg(0)->Arg(1)->ArgName("mobile");

} // namespace
} // namespace lh
