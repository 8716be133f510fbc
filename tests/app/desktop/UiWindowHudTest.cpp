#include "tests/app/desktop/WindowRun.h"

namespace lh::test {
namespace {

// The kit HUD's widgets at 1280x720 (its canvas's own reference size).
bool white(Rgb c) {
    return c.r > 0.85f && c.g > 0.85f && c.b > 0.85f;
}
bool barRed(Rgb c) {
    return c.r > 0.6f && c.g < 0.3f && c.b < 0.3f;
}
bool black(Rgb c) {
    return c.r < 0.05f && c.g < 0.05f && c.b < 0.05f;
}

class UiWindowHud : public WindowTest {};

// The playground with a pistol drawn and 60 health: the crosshair in the middle, the bar filled
// to 60 %, the weapon's name and rounds in the top right; a real F2 takes the HUD away.
TEST_F(UiWindowHud, TheCrosshairTheHealthAndTheRoundsAreDrawnAndF2HidesThem) {
    script(R"([
      {"at": 1, "call": "ThirdPersonController._NextWeapon"},
      {"at": 1, "set": "ThirdPersonController.Health", "value": 60},
      {"at": 2.5, "screenshot": "armed.png"},
      {"at": 2.5, "dump": "armed"},
      {"at": 7, "screenshot": "hidden.png"}
    ])");
    // F2 goes down once the first picture is taken.
    WindowRun r =
        runWindowDriven(dir, "--scene Kit_Playground --script script.json --dump dump.json",
                        "win=$(xdotool search --sync --name 'Long Haul' | head -1)\n"
                        "i=0; until [ -s armed.png ] || [ $i -gt 600 ]; do "
                        "i=$((i+1)); sleep 0.05; done\n"
                        "sleep 0.3; xdotool key --window $win F2\n");
    ASSERT_EQ(r.code, 0) << r.err;
    nlohmann::json armed = dump()["snapshots"]["armed"];
    EXPECT_EQ(dumpedField(armed, "KitHud/AllUI/BulletsCount", "Text", "text"), "12/48");

    ImageRgba img = shot("armed.png");
    ASSERT_EQ(img.width, 1280) << r.err;
    EXPECT_GT(sharePx(img, 618, 338, 44, 44, white), 0.03) << "the crosshair's strokes";
    EXPECT_LT(sharePx(img, 634, 334, 12, 2, white), 0.5) << "with a gap in the middle";
    // The bar: 300 px from x 25, at y 32.
    EXPECT_GT(sharePx(img, 30, 28, 165, 8, barRed), 0.9) << "the first 60 % red";
    EXPECT_LT(sharePx(img, 215, 28, 100, 8, barRed), 0.02) << "the rest empty";
    EXPECT_GT(sharePx(img, 1060, 146, 200, 40, white), 0.04) << "the rounds written";
    EXPECT_GT(sharePx(img, 1060, 116, 200, 28, white), 0.02) << "the weapon's name";
    EXPECT_LT(sharePx(img, 880, 146, 150, 40, white), 0.005) << "nothing beside them";

    ImageRgba hidden = shot("hidden.png");
    ASSERT_EQ(hidden.width, 1280) << r.err;
    EXPECT_LT(sharePx(hidden, 30, 28, 165, 8, barRed), 0.05) << "F2: no bar";
    EXPECT_LT(sharePx(hidden, 1060, 146, 200, 40, white), 0.005) << "no rounds";
}

// Aiming through a scope: the lens in the middle, black all round it through the cut-out.
TEST_F(UiWindowHud, AScopeShowsTheWorldOnlyThroughItsLens) {
    script(R"([
      {"at": 1, "call": "ThirdPersonController._NextWeapon"},
      {"at": 1.5, "set": "Weapon.AimMode", "value": "Scope"},
      {"at": 1.5, "set": "Weapon.ScopeTexture", "value": "scope"},
      {"at": 2, "press": "Fire2"},
      {"at": 3, "screenshot": "scope.png"}
    ])");
    WindowRun r = runWindow(dir, "--scene Kit_Playground --script script.json");
    ASSERT_EQ(r.code, 0) << r.err;
    ImageRgba img = shot("scope.png");
    ASSERT_EQ(img.width, 1280) << r.err;
    EXPECT_GT(sharePx(img, 20, 250, 250, 300, black), 0.98) << "covered left of the lens";
    EXPECT_GT(sharePx(img, 1010, 250, 250, 300, black), 0.98) << "and right of it";
    EXPECT_LT(sharePx(img, 420, 200, 180, 120, black), 0.1) << "the world through the lens";
    EXPECT_GT(sharePx(img, 1060, 146, 200, 40, white), 0.04) << "the rounds over the cover";
}

// In the truck game the frame-rate counter and the resolution scaler stand off; the two
// settings start them: the counter writes the rate, the scaler records the first screen size
// and asks for two thirds of it.
TEST_F(UiWindowHud, TheGamesCounterAndScalerWaitForTheirSettings) {
    script(R"([{"at": 1.5, "dump": "on"}])");
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "both settings on" : "the defaults");
        std::filesystem::create_directories(dir / "config/longhaul");
        std::ofstream(dir / "config/longhaul/settings.json")
            << (on ? R"({"format": 1, "showFps": true, "qualityScale": true})"
                   : R"({"format": 1})");
        std::filesystem::remove(dir / "store.db");
        WindowRun r = runWindow(dir, "--scene 3rd_Scene --level 1 --mode 1 --script script.json "
                                     "--dump dump.json");
        ASSERT_EQ(r.code, 0) << r.err;
        nlohmann::json d = dump();
        const nlohmann::json* fps = dumpedObject(d["snapshots"]["on"], "Canvas/FPS");
        ASSERT_NE(fps, nullptr);
        EXPECT_EQ((*fps)["active"], on);
        nlohmann::json label = dumpedField(d["snapshots"]["on"], "Canvas/FPS", "Text", "text");
        std::string text = label.is_string() ? label.get<std::string>() : "";
        EXPECT_EQ(!text.empty() && text.ends_with("FPS"), on) << text;
        int asked = 0;
        for (auto& call : d["services"])
            asked += call["service"] == "screen" && call["detail"] == "853x480 fullscreen";
        EXPECT_EQ(asked, on ? 1 : 0) << d["services"].dump();
        EXPECT_EQ(d["store"].contains("screenresolutionWid"), on) << d["store"].dump();
        if (on) {
            EXPECT_EQ(d["store"]["screenresolutionWid"], 1280);
            EXPECT_EQ(d["store"]["screenresolutionHi"], 720);
        }
    }
}

} // namespace
} // namespace lh::test
