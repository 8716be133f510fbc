#include <benchmark/benchmark.h>

#include <filesystem>
#include <imgui.h>
#include <unistd.h>

#include "AllocCounter.h"
#include "BenchStore.h"
#include "app/GameTypes.h"
#include "app/desktop/WidgetPainter.h"
#include "platform/Bootstrap.h"
#include "platform/core/Engine.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/store/Settings.h"
#include "platform/store/SettingsStore.h"

namespace lh {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr Vec3 kScreen{1280, 720, 0};

// The widget layer's share of a window frame without the window: the focus, the draw list and
// the Dear ImGui draw commands the painter makes for them (what the GPU then draws is not
// counted), and the heap allocations of a steady frame, which should be none.
// Scenes: 0 the menu's main panel, 1 the driving HUD with the pause panel open over it.
void BM_WidgetPainterFrame(benchmark::State& state) {
    registerAllTypes();
    BenchStore store("widgets");
    {
        auto engine = bootstrap(std::make_shared<SceneLibrary>(SceneLibrary::defaultAssetsDir()));
        bool driving = state.range(0) == 1;
        engine->loadSceneNow(driving ? "3rd_Scene" : "2nd_Scene");
        engine->tick(kFrame);
        if (driving)
            for (const char* path :
                 {"MainDriveCanvas", "MainDriveCanvas/ControlsButtons", "Canvas/PauseUI"})
                if (SceneObject* o = engine->find(path)) o->setActive(true);
        engine->tick(kFrame);

        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = {kScreen.x, kScreen.y};
        io.DeltaTime = kFrame;
        WidgetPainter painter;
        painter.loadFonts();
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        io.Fonts->SetTexID(ImTextureID(1));
        int frame = 0;
        auto step = [&] {
            ImGui::NewFrame();
            painter.focus().update(*engine, kScreen);
            // The mouse wanders over the buttons, so hover looks change.
            Vec3 mouse{float(200 + (frame * 37) % 900), float(100 + (frame * 23) % 500), 0};
            painter.paint(*engine, *ImGui::GetBackgroundDrawList(), kScreen, mouse, frame % 7 == 0);
            ImGui::Render();
            ++frame;
        };
        for (int i = 0; i < 30; ++i)
            step(); // buffers grow to their size
        countAllocationsPerStep(state, "allocs/frame", step);
        state.counters["items"] = double(painter.drawList().items().size());
        state.counters["vertices"] = double(ImGui::GetDrawData()->TotalVtxCount);
        ImGui::DestroyContext();
    }
}
BENCHMARK(BM_WidgetPainterFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace lh
