#include <gtest/gtest.h>

#include <imgui.h>

#include "app/desktop/WidgetPainter.h"
#include "platform/Bootstrap.h"
#include "platform/core/Log.h"
#include "tests/platform/core/Probe.h"
#include "tests/platform/core/TempAssets.h"

namespace lh::test {
namespace {

constexpr Vec3 kScreen{1280, 720, 0};

// A label and a button on a canvas.
constexpr const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Title", "components": [{"type": "Text", "text": "Long Haul", "fontSize": 40},
      {"type": "WidgetRect", "size": [400, 60, 0]}]},
    {"name": "GoButton", "components": [{"type": "Button"},
      {"type": "WidgetRect", "position": [0, 100, 0], "size": [200, 60, 0]}]}]}]})";

// Dear ImGui without a window: its draw lists are built and never drawn.
class WidgetPainterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        registerTestTypes();
        Log::clear();
        assets.scene("S", kScene);
        booted = bootstrap(assets.library(), Backends{});
        booted->loadSceneNow("S");
        booted->tick(1.0f / 60.0f);
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = {kScreen.x, kScreen.y};
        io.DeltaTime = 1.0f / 60.0f;
    }
    void TearDown() override { ImGui::DestroyContext(); }
    // One frame painted; the number of vertices drawn.
    int paint(WidgetPainter& p) {
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        ImGui::GetIO().Fonts->SetTexID(ImTextureID(1));
        ImGui::NewFrame();
        p.paint(*booted, *ImGui::GetBackgroundDrawList(), kScreen, {}, false);
        ImGui::Render();
        return ImGui::GetDrawData()->TotalVtxCount;
    }
    TempAssets assets;
    std::unique_ptr<Engine> booted;
};

TEST_F(WidgetPainterTest, LabelsAreWrittenInDejaVuAtTheirSizes) {
    WidgetPainter painter;
    ASSERT_TRUE(painter.loadFonts()) << "fonts-dejavu-core is installed";
    EXPECT_TRUE(Log::lines().empty());
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    ASSERT_EQ(atlas.Fonts.Size, 1 + int(std::size(WidgetPainter::kFontSizes)))
        << "ImGui's own font stays first, for its windows";
    EXPECT_FLOAT_EQ(atlas.Fonts[1]->FontSize, WidgetPainter::kFontSizes[0]);
    EXPECT_GT(paint(painter), 200) << "the button and the two texts";
}

// Without the font file the game still draws: one line names the file, labels take ImGui's font.
TEST_F(WidgetPainterTest, AMissingFontIsOneLineAndTheBuiltInFont) {
    WidgetPainter painter("/nonexistent/fonts/DejaVuSans-Bold.ttf");
    EXPECT_FALSE(painter.loadFonts());
    ASSERT_EQ(Log::lines().size(), 1u);
    EXPECT_NE(Log::lines()[0].find("/nonexistent/fonts/DejaVuSans-Bold.ttf"), std::string::npos)
        << Log::lines()[0];
    int labelled = paint(painter);
    EXPECT_GT(labelled, 200);
    // The same frame without its texts draws fewer vertices: the labels were written.
    booted->find("Canvas/Title")->setActive(false);
    EXPECT_LT(paint(painter), labelled);
}

} // namespace
} // namespace lh::test
