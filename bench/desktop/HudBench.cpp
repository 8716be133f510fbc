#include <benchmark/benchmark.h>

#include <filesystem>
#include <imgui.h>
#include <unistd.h>

#include "AllocCounter.h"
#include "BenchStore.h"
#include "app/GameTypes.h"
#include "app/desktop/WidgetPainter.h"
#include "character/ThirdPersonController.h"
#include "character/Weapon.h"
#include "input_hud/FPSCounter.h"
#include "input_hud/GameManagerAndUI.h"
#include "input_hud/HideUI.h"
#include "input_hud/MobileHUDAnimation.h"
#include "platform/Bootstrap.h"
#include "platform/core/Engine.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/store/Settings.h"
#include "platform/store/SettingsStore.h"

namespace lh {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr Vec3 kScreen{1280, 720, 0};

// The kit HUD's share of a window frame, without the window: its components' frame updates
// (the manager with every option on and a weapon drawn, the press animation, Tab, the frame-rate
// refresh as if due every frame) and the widget drawing of the playground, which is the HUD's
// (the draw list and the Dear ImGui commands the painter makes; what the GPU then draws is not
// counted), with the heap allocations of a steady frame, which should be none.
// 0: a desktop, the on-screen controls hidden; 1: a touch device, every control drawn.
void BM_KitHudFrame(benchmark::State& state) {
    registerAllTypes();
    BenchStore store("hud");
    {
        auto engine = bootstrap(std::make_shared<SceneLibrary>(SceneLibrary::defaultAssetsDir()));
        engine->loadSceneNow("Kit_Playground");
        auto* hud = engine->findObjectOfType<GameManagerAndUI>();
        hud->IsMobile = state.range(0) == 1;
        engine->tick(kFrame);
        auto* player = engine->findObjectOfType<ThirdPersonController>();
        player->_NextWeapon();
        player->Health = 60;
        if (SceneObject* fps = engine->find("KitHud/AllUI/FPS")) fps->setActive(true);
        for (int i = 0; i < 30; ++i)
            engine->tick(kFrame);
        auto* animation = engine->findObjectOfType<MobileHUDAnimation>();
        auto* tab = engine->findObjectOfType<HideUI>();
        auto* counter = engine->findObjectOfType<FPSCounter>();
        Weapon* weapon = player->WeaponInUse.get();
        if (!player->IsArmed || !weapon || !counter) {
            state.SkipWithError("the playground's character did not draw its weapon");
            return;
        }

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
            // A shot now and then: the spread, the rounds and their label change.
            if (frame % 20 == 0) {
                weapon->ShotErrorProbability = 1;
                weapon->BulletsAmounts =
                    weapon->BulletsAmounts > 1 ? weapon->BulletsAmounts - 1 : 12;
            }
            weapon->ShotErrorProbability *= 0.9f;
            hud->update();
            if (animation && animation->object().activeInHierarchy()) animation->update();
            tab->update();
            counter->UpdateFrameRateOnScreen();
            ImGui::NewFrame();
            painter.paint(*engine, *ImGui::GetBackgroundDrawList(), kScreen, {640, 360, 0}, false);
            ImGui::Render();
            ++frame;
        };
        for (int i = 0; i < 60; ++i)
            step(); // buffers grow to their size
        countAllocationsPerStep(state, "allocs/frame", step);
        state.counters["items"] = double(painter.drawList().items().size());
        state.counters["vertices"] = double(ImGui::GetDrawData()->TotalVtxCount);
        ImGui::DestroyContext();
    }
}
BENCHMARK(BM_KitHudFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace lh
