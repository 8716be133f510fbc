#include "level_play/GameplayScene.h"
#include "platform/render/Minimap.h"
#include "platform/ui/WidgetDrawList.h"
#include "tests/support/MenuKeys.h"

namespace lh::test {
namespace {

constexpr Vec3 kScreen = MenuKeys::kScreen;

class HudLayout : public GameplayScene {
  protected:
    void frame() { keys.frame(*engine); }
    void tap(const char* key) { keys.tap(*engine, key); }
    // The intro over, the objective panel open and its OK button shown.
    void toObjective() {
        openFullScene(1);
        runUntil(15.2);
        ASSERT_TRUE(shown("Canvas/InstructionPanel"));
        runFor(4.5);
        ASSERT_TRUE(shown("Canvas/InstructionPanel/ObjectivePanel/OK"));
    }
    MenuKeys keys;
    WidgetFocus& focus = keys.focus;
};

bool overlaps(const ScreenRect& a, const ScreenRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// The map is drawn in the top right corner over the driving canvas: no widget shown while
// driving may sit under it, on screens of any usual shape.
TEST_F(HudLayout, NoDrivingWidgetLiesUnderTheMinimap) {
    openFullScene(1);
    runUntil(0.5);
    for (const char* path : {"MainDriveCanvas", "MainDriveCanvas/ControlsButtons"})
        obj(path).setActive(true);
    const Minimap& map = comp<Minimap>("MainDriveCanvas/Minimap");
    for (Vec3 screen : {kScreen, Vec3{1920, 1080, 0}, Vec3{1280, 800, 0}, Vec3{1024, 768, 0},
                        Vec3{2560, 1080, 0}}) {
        SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
        float side = std::max(16.0f, float(int(screen.y * map.screenSize)));
        ScreenRect mapRect{screen.x - side - map.margin, map.margin, side, side};
        WidgetDrawList list;
        list.build(*engine, screen);
        int buttons = 0;
        for (const WidgetItem& it : list.items()) {
            buttons += it.look != WidgetLook::Plain;
            EXPECT_FALSE(overlaps(it.rect, mapRect)) << it.source->name << " under the map";
        }
        EXPECT_GE(buttons, 8) << "the driving buttons are drawn";
    }
}

// After the objective's OK the road is seen: nothing dark covers the screen, while before it the
// panel's own backdrop is drawn.
TEST_F(HudLayout, TheObjectivesOkTakesItsDarkBackdropAway) {
    toObjective();
    auto darkCovers = [&] {
        WidgetDrawList list;
        list.build(*engine, kScreen);
        double area = 0;
        for (const WidgetItem& it : list.items())
            if (it.kind == WidgetItem::Kind::Picture && it.color.a > 0.2f && it.color.r < 0.3f &&
                it.color.g < 0.3f && it.color.b < 0.3f)
                area += double(it.rect.width) * it.rect.height;
        return area / (double(kScreen.x) * kScreen.y);
    };
    EXPECT_GT(darkCovers(), 0.2) << "the objective's backdrop";
    click("Canvas/InstructionPanel/ObjectivePanel/OK");
    EXPECT_EQ(darkCovers(), 0) << "nothing dark left over the road";
}

// On foot and driving the keys are the game's; the pause panel is a menu, where Submit resumes
// and Back, the pause key, is left to the game.
TEST_F(HudLayout, TheFocusStaysOutOfPlayAndServesThePausePanel) {
    toObjective();
    frame();
    EXPECT_EQ(focus.panel(), nullptr) << "walking, with the objective open";
    EXPECT_EQ(focus.focused(), nullptr);
    tap("Return");
    frame(); // the scene's own shortcut for the OK clicks in the next frame
    EXPECT_FALSE(shown("Canvas/InstructionPanel/ObjectivePanel")) << "Submit is the OK's key";
    EXPECT_EQ(focus.focused(), nullptr) << "not the focus's";
    manager().Pause_Button();
    frame();
    ASSERT_NE(focus.panel(), nullptr);
    EXPECT_EQ(focus.panel()->name, "PauseUI");
    EXPECT_EQ(focus.focused()->name, "Resume");
    tap("Escape");
    frame();
    EXPECT_FALSE(shown("Canvas/PauseUI")) << "no back button: Escape is the game's resume key";
    manager().Pause_Button();
    frame();
    tap("Return");
    EXPECT_FALSE(shown("Canvas/PauseUI")) << "Submit on Resume";
    EXPECT_EQ(focus.panel(), nullptr);
}

} // namespace
} // namespace lh::test
