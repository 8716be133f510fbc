/*
 * Checks widget drawing on a headless renderer: how window pixels map to canvas reference pixels,
 * how an object's name becomes a caption, which items a scene yields for drawing, and how the
 * mouse moves a slider. The scene tests share a fixture that writes one JSON scene, boots an
 * engine at a chosen screen size and loads the scene. A test has to call boot before it looks
 * anything up, and it gives the draw list the same size it booted with, since the rectangles
 * follow the screen.
 */
#include <gtest/gtest.h>

#include "platform/Bootstrap.h"
#include "platform/core/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasSpace.h"
#include "platform/ui/Slider.h"
#include "platform/ui/WidgetDrawList.h"
#include "tests/platform/core/Probe.h"
#include "tests/platform/core/TempAssets.h"

namespace lh::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The scale is the smaller of width over 1280 and height over 720, so the whole reference area
// fits on screen. For 640x720 that is min(0.5, 1) = 0.5, and the point (320, 720) becomes (640,
// 1440). Each result is mapped back as well, so the two functions must stay inverses.
TEST(CanvasSpace, WindowPixelsMapToReferencePixelsByTheSmallerRatio) {
    Canvas c; // 1280x720 reference
    struct Case {
        const char* what;
        Vec3 screen, point, reference;
    } cases[] = {
        {"the reference screen", {1280, 720, 0}, {640, 360, 0}, {640, 360, 0}},
        {"twice as large", {2560, 1440, 0}, {2560, 1440, 0}, {1280, 720, 0}},
        {"wider: by height, the right edge past 1280",
         {1920, 720, 0},
         {1920, 720, 0},
         {1920, 720, 0}},
        {"taller: by width", {640, 720, 0}, {320, 720, 0}, {640, 1440, 0}},
        {"a small window", {800, 450, 0}, {400, 225, 0}, {640, 360, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Vec3 r = canvas_space::toReference(c, k.screen, k.point);
        EXPECT_FLOAT_EQ(r.x, k.reference.x);
        EXPECT_FLOAT_EQ(r.y, k.reference.y);
        Vec3 back = canvas_space::toScreen(c, k.screen, r);
        EXPECT_FLOAT_EQ(back.x, k.point.x);
        EXPECT_FLOAT_EQ(back.y, k.point.y);
    }
    // The canvas grows past its reference along the roomier axis: at scale min(1.5, 1) = 1, 1920
    // pixels are 1920 units.
    EXPECT_FLOAT_EQ(canvas_space::size(c, {1920, 720, 0}).x, 1920);
    // A zero reference width cannot be divided by, and a zero-sized screen would give a scale of 0
    // that toReference could not divide by. Both fall back to 1.
    Canvas odd;
    odd.referenceResolution = {0, 720, 0};
    EXPECT_FLOAT_EQ(canvas_space::scale(odd, {1280, 720, 0}), 1) << "no usable reference";
    EXPECT_FLOAT_EQ(canvas_space::scale(c, {0, 0, 0}), 1) << "a minimised window";
    // A window whose drawable is twice its logical size (a high-density display).
    Vec3 px = canvas_space::windowToPixels({320, 100, 0}, {640, 360, 0}, {1280, 720, 0});
    EXPECT_FLOAT_EQ(px.x, 640);
    EXPECT_FLOAT_EQ(px.y, 200);
    // A window without a logical size has no ratio to scale by, so the result is 0 rather than
    // infinity.
    EXPECT_FLOAT_EQ(canvas_space::windowToPixels({5, 5, 0}, {0, 0, 0}, {1280, 720, 0}).x, 0);
}

// A trailing Button is dropped unless it is the whole name, underscores become spaces or vanish at
// the ends, and a capital after a small letter starts a new word. Capitals in a row and digits do
// not split.
TEST(WidgetCaption, ANameReadsAsWords) {
    std::pair<const char*, const char*> cases[] = {
        {"PauseButton", "Pause"},
        {"Engine_StartButton", "Engine Start"},
        {"OK", "OK"},
        {"ControlToggle", "Control Toggle"},
        {"Button", "Button"},
        {"Lvl10", "Lvl10"},
        {"__Resume__", "Resume"},
        {"", ""},
    };
    for (auto [name, caption] : cases)
        EXPECT_EQ(WidgetDrawList::captionOf(name), caption) << name;
}

// A main canvas with a panel (label child, a locked level button, a bare button, a disabled
// one, a hidden one and a slider), and an overlay canvas sorted on top.
constexpr const char* kScene = R"({"objects": [
  {"name": "Sink", "components": [{"type": "Probe"}]},
  {"name": "Overlay", "components": [{"type": "Canvas", "sortingOrder": 3}], "children": [
    {"name": "Cover", "components": [{"type": "Image", "color": [0, 0, 0, 1]},
      {"type": "WidgetRect", "anchor": [0, 0, 0], "position": [640, 360, 0], "size": [1280, 720, 0]}]}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Panel", "components": [{"type": "Image", "sprite": "panel_background"},
      {"type": "WidgetRect", "size": [600, 400, 0]}], "children": [
      {"name": "Play", "components": [{"type": "Image", "sprite": "button", "fillAmount": 0.5},
        {"type": "Button", "onClick": [{"target": "Sink", "call": "Probe.Add", "arg": 1}]},
        {"type": "WidgetRect", "anchor": [0, 0, 0], "position": [100, 50, 0], "size": [200, 60, 0]}],
       "children": [{"name": "Label", "components": [{"type": "Text", "text": "Play", "fontSize": 20}]},
                    {"name": "Lock", "components": [{"type": "Image", "sprite": "lock"}]}]},
      {"name": "PauseButton", "components": [{"type": "Button"},
        {"type": "WidgetRect", "anchor": [1, 0, 0], "position": [-50, 50, 0], "size": [100, 100, 0]}]},
      {"name": "Off", "components": [{"type": "Image"}, {"type": "Button", "interactable": false},
        {"type": "WidgetRect", "anchor": [0, 1, 0], "position": [50, -50, 0], "size": [100, 100, 0]}]},
      {"name": "Gone", "active": false, "components": [{"type": "Image"}, {"type": "Button"},
        {"type": "WidgetRect"}]},
      {"name": "Touch", "components": [{"type": "EventTrigger"},
        {"type": "WidgetRect", "anchor": [0, 0, 0], "position": [50, 50, 0], "size": [100, 100, 0]}]},
      {"name": "Volume", "components": [{"type": "Slider", "value": 0.25},
        {"type": "WidgetRect", "anchor": [0.5, 1, 0], "position": [0, -30, 0], "size": [400, 20, 0]}]},
      {"name": "Stick", "components": [{"type": "Image", "sprite": "StickBackground"},
        {"type": "EventTrigger"}, {"type": "WidgetRect", "size": [100, 100, 0]}]}]}]}]})";

class WidgetDrawListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        registerTestTypes();
        Log::clear();
        assets.scene("S", kScene);
    }
    // The old engine is destroyed before the new one is built; plain assignment would build the
    // second while the first still lived.
    void boot(Vec3 screen) {
        Backends b;
        b.render = std::make_unique<HeadlessRender>(screen);
        booted.reset();
        booted = bootstrap(assets.library(), std::move(b));
        booted->loadSceneNow("S");
    }
    // Returns the first match, by name and kind because one object can yield several items, such
    // as a picture and a caption. Null means no such item, which the tests use to check absence.
    // The pointer leads into the list, so the list must outlive it and not be rebuilt meanwhile.
    const WidgetItem* item(const WidgetDrawList& l, std::string_view name, WidgetItem::Kind kind) {
        for (auto& it : l.items())
            if (it.source && it.source->name == name && it.kind == kind) return &it;
        return nullptr;
    }
    // Declared before the engine so that it is destroyed after it, as the engine is built on this
    // library.
    TempAssets assets;
    std::unique_ptr<Engine> booted;
};

TEST_F(WidgetDrawListTest, EveryVisibleWidgetIsDrawnAtItsRectangleBackToFront) {
    boot({2560, 1440, 0});
    WidgetDrawList list;
    const SceneObject* held = booted->find("Canvas/Panel/PauseButton");
    // The callback tells the list which widget is held down; here it picks PauseButton without any
    // pointer event.
    list.build(*booted, {2560, 1440, 0}, [&](const SceneObject& o) { return &o == held; });
    using K = WidgetItem::Kind;
    // Each entry is a name and the number of its kind: 0 a picture, 1 a label, 2 a caption, 3 a
    // slider's track. PauseButton and Off appear twice because a button without a label child gets
    // a caption, drawn after its picture.
    std::vector<std::string> order;
    for (auto& it : list.items())
        order.push_back(it.source->name + ":" + std::to_string(int(it.kind)));
    EXPECT_EQ(order, (std::vector<std::string>{"Panel:0", "Play:0", "Label:1", "Lock:0",
                                               "PauseButton:0", "PauseButton:2", "Off:0", "Off:2",
                                               "Touch:0", "Volume:3", "Stick:0", "Cover:0"}))
        << "tree order inside a canvas, the higher sorting order last, the hidden button absent";

    const WidgetItem* play = item(list, "Play", K::Picture);
    ASSERT_TRUE(play);
    // Panel 1200x800 centred on 2560x1440: x 680, y 320; Play at (100, 50) from its corner, x2.
    EXPECT_FLOAT_EQ(play->rect.x, 680 + 200 - 200);
    // The position is that of the centre. Play is 200x60 in the scene and 400x120 here, so half of
    // that, 200 and 60, comes off to reach the corner at (680, 360).
    EXPECT_FLOAT_EQ(play->rect.y, 320 + 100 - 60);
    EXPECT_FLOAT_EQ(play->rect.width, 400);
    EXPECT_EQ(play->look, WidgetLook::Normal);
    EXPECT_FLOAT_EQ(play->fill, 0.5f);

    const WidgetItem* label = item(list, "Label", K::Label);
    ASSERT_TRUE(label);
    EXPECT_FLOAT_EQ(label->rect.x, play->rect.x)
        << "a label without a rectangle takes its parent's";
    EXPECT_FLOAT_EQ(label->pixelSize, 40) << "font size scales with the canvas";
    EXPECT_EQ(label->text, "Play");
    const WidgetItem* lock = item(list, "Lock", K::Picture);
    ASSERT_TRUE(lock);
    EXPECT_EQ(lock->sprite, "lock");
    EXPECT_FLOAT_EQ(lock->rect.width, play->rect.width);

    const WidgetItem* pause = item(list, "PauseButton", K::Picture);
    ASSERT_TRUE(pause);
    EXPECT_EQ(pause->sprite, "button") << "a bare button still looks like one";
    EXPECT_EQ(pause->look, WidgetLook::Pressed);
    // The item carries the raw object name; the wording of captionOf is not applied in the list.
    EXPECT_EQ(item(list, "PauseButton", K::Caption)->text, "PauseButton");
    EXPECT_EQ(item(list, "Off", K::Picture)->look, WidgetLook::Disabled);
    // Off has an Image with no sprite set, and the button picture fills in for that too.
    EXPECT_EQ(item(list, "Off", K::Picture)->sprite, "button");
    EXPECT_FALSE(item(list, "Play", K::Caption)) << "it has a label of its own";

    EXPECT_EQ(item(list, "Touch", K::Picture)->sprite, "touch_area");
    EXPECT_FALSE(item(list, "Touch", K::Caption)) << "an area is not a button";
    EXPECT_EQ(item(list, "Stick", K::Picture)->look, WidgetLook::Normal);
    EXPECT_FALSE(item(list, "Stick", K::Caption)) << "its picture says what it is";

    const WidgetItem* volume = item(list, "Volume", K::Track);
    ASSERT_TRUE(volume);
    EXPECT_FLOAT_EQ(volume->fill, 0.25f);
    EXPECT_EQ(item(list, "Cover", K::Picture)->color, (Color{0, 0, 0, 1}));
}

TEST_F(WidgetDrawListTest, AMouseDragMovesASliderAndHiddenCanvasesDrawNothing) {
    // At the reference size scene units are pixels. Cover fills the screen on the higher canvas,
    // yet the drag reaches the slider, because a plain Image does not take the pointer.
    boot({1280, 720, 0});
    Slider* s = booted->find("Canvas/Panel/Volume")->getComponent<Slider>();
    // The track spans x 440..840 at y 530.
    booted->pointerAt({540, 530, 0}, PointerKind::Down);
    booted->tick(kFrame);
    // The value is the pointer's place along the track: (540 - 440) / 400 = 0.25, and 300 / 400 =
    // 0.75 for the next drag.
    EXPECT_FLOAT_EQ(s->value, 0.25f);
    booted->pointerAt({740, 530, 0}, PointerKind::Drag);
    booted->tick(kFrame);
    EXPECT_FLOAT_EQ(s->value, 0.75f);
    // 1560 / 400 = 3.9 is clamped to 1.
    booted->pointerAt({2000, 530, 0}, PointerKind::Drag);
    booted->pointerAt({2000, 530, 0}, PointerKind::Up);
    booted->tick(kFrame);
    EXPECT_FLOAT_EQ(s->value, 1) << "dragged past its end";
    s->interactable = false;
    // 440 is the track's left end, a value of 0, so staying at 1 shows that the slider ignored the
    // click.
    booted->pointerAt({440, 530, 0}, PointerKind::Click);
    booted->tick(kFrame);
    EXPECT_FLOAT_EQ(s->value, 1);

    // One canvas is hidden through its object and the other through its component. Both have to
    // go, since either one left would put items in the list.
    booted->find("Canvas")->setActive(false);
    booted->find("Overlay")->getComponent<Canvas>()->setEnabled(false);
    WidgetDrawList list;
    list.build(*booted, {1280, 720, 0});
    EXPECT_TRUE(list.items().empty());
}

} // namespace
} // namespace lh::test
