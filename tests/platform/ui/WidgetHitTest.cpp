/*
 * Sends pointer events to a booted scene and checks which widget receives them, where its
 * rectangle lies and who keeps a press until it ends. Each button adds its own amount to one Probe
 * counter, so the gain from a tap tells which button took it. A Grip widget instead writes its
 * hook calls to the events() log, for the test that follows whole gestures. Events are sent first,
 * then the engine is ticked, and the results are read after that.
 */
#include <gtest/gtest.h>

#include "platform/Bootstrap.h"
#include "platform/core/Log.h"
#include "platform/ui/WidgetServer.h"
#include "tests/platform/core/Probe.h"
#include "tests/platform/core/TempAssets.h"

namespace lh::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Notes every pointer hook with its position or drag delta.
class Grip : public Component {
  public:
    std::string label;
    void onPointerDown(const PointerEvent& e) override { note("down", e.position); }
    void onDrag(const PointerEvent& e) override { note("drag", e.delta); }
    void onPointerUp(const PointerEvent& e) override { note("up", e.position); }
    void onPointerClick(const PointerEvent& e) override { note("click", e.position); }
    // Positions and deltas share one form, such as "stick.drag 30,-10", with fractions cut off by
    // the conversion to int. The label in front tells whose entry it is.
    void note(const char* what, Vec3 v) {
        events().push_back(label + "." + what + " " + std::to_string(int(v.x)) + "," +
                           std::to_string(int(v.y)));
    }
    // Makes label a field that the scene text can set.
    static void reflect(TypeBuilder<Grip>& b) { b.field<&Grip::label>(); }
};

// Pastes the JSON of one button object together without escaping. rect must not be empty, because
// a comma stands before it; extra, if given, has to end with its own comma, because the components
// member follows directly.
std::string button(const char* name, const char* rect, int add, const char* extra = "") {
    return std::string(R"({"name": ")") + name + R"(", )" + extra + R"("components": [
        {"type": "WidgetRect", )" +
           rect + R"(},
        {"type": "Button", "onClick": [{"target": "Sink", "call": "Probe.Add", "arg": )" +
           std::to_string(add) + "}]}]}";
}

// Reference 1280x720. The panel spans x 340..940, y 160..560; Left is centred at (440, 360),
// Right at (840, 360); three widgets are stacked at the centre, the topmost of them inactive and
// the next one not interactable, so Cover takes it. Two canvases hold a widget at the top-right
// corner. A locked group's button sits at the bottom-left corner.
std::string scene() {
    // Label covers the whole reference screen and comes after Panel in the tree, yet it holds text
    // alone and lets taps through to the buttons beneath. Top is listed first but sorts at 5, so
    // Badge beats Corner by canvas order, not by tree order.
    return R"({"objects": [
      {"name": "Sink", "components": [{"type": "Probe", "label": "sink"}]},
      {"name": "Top", "components": [{"type": "Canvas", "sortingOrder": 5}], "children": [)" +
           button("Badge",
                  R"("anchor": [1, 0, 0], "position": [-50, 50, 0], "size": [100, 100, 0])",
                  10000) +
           R"(]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Panel", "components": [{"type": "WidgetRect", "size": [600, 400, 0]}], "children": [)" +
           button("Left", R"("anchor": [0, 0.5, 0], "position": [100, 0, 0], "size": [100, 50, 0])",
                  1) +
           ", " +
           button("Right",
                  R"("anchor": [1, 0.5, 0], "position": [-100, 0, 0], "size": [100, 50, 0])", 10) +
           ", " + button("Under", R"("size": [100, 50, 0])", 1000) + ", " +
           button("Cover", R"("size": [100, 50, 0])", 100) + R"(,
          {"name": "Off", "components": [{"type": "WidgetRect", "size": [100, 50, 0]},
            {"type": "Button", "interactable": false, "onClick": [{"target": "Sink", "call": "Probe.Add", "arg": 5}]}]},
          {"name": "Hidden", "active": false, "components": [{"type": "WidgetRect", "size": [100, 50, 0]},
            {"type": "Button", "onClick": [{"target": "Sink", "call": "Probe.Add", "arg": 7}]}]}]},
        {"name": "Label", "components": [{"type": "WidgetRect", "size": [1280, 720, 0]}, {"type": "Text"}]},)" +
           button("Corner",
                  R"("anchor": [1, 0, 0], "position": [-50, 50, 0], "size": [100, 100, 0])",
                  20000) +
           R"(]},
      {"name": "Locked", "components": [{"type": "Canvas"}, {"type": "EventSystem", "enabled": false}],
       "children": [)" +
           button("Pedal",
                  R"("anchor": [0, 1, 0], "position": [50, -50, 0], "size": [100, 100, 0])",
                  50000) +
           R"(]},
      {"name": "Hud", "components": [{"type": "Canvas", "sortingOrder": -1}], "children": [
        {"name": "Stick", "components": [{"type": "WidgetRect", "anchor": [0, 0, 0], "position": [100, 100, 0], "size": [200, 200, 0]},
          {"type": "Grip", "label": "stick"}]}]}]})";
}

class WidgetHitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        registerTestTypes();
        // Grip is local to these tests, so it is registered here, before a scene that names it is
        // loaded.
        TypeRegistry::get().add<Grip>("Grip");
        events().clear();
        Log::clear();
        assets.scene("S", scene());
    }
    void boot(Vec3 screen = HeadlessRender::kDefaultSize) {
        Backends b;
        b.render = std::make_unique<HeadlessRender>(screen);
        booted.reset(); // one engine at a time
        booted = bootstrap(assets.library(), std::move(b));
        booted->loadSceneNow("S");
    }
    int sink() { return booted->find("Sink")->getComponent<Probe>()->counter; }
    // A tap at a screen point: the added amount says which button took it.
    int tap(Vec3 p) {
        // The counter keeps growing over the taps of a test, so the difference is what identifies
        // the button.
        int before = sink();
        booted->pointerAt(p, PointerKind::Click);
        booted->tick(kFrame);
        return sink() - before;
    }
    TempAssets assets;
    std::unique_ptr<Engine> booted;
};

TEST_F(WidgetHitTest, ATapReachesTheTopmostInteractableWidgetUnderIt) {
    boot();
    // Left is 100x50 around (440, 360), so it starts at x 390 and y 335. That corner still belongs
    // to it, while one pixel further left does not.
    struct Case {
        const char* what;
        Vec3 at;
        int added;
    } cases[] = {
        {"left button", {440, 360, 0}, 1},
        {"left button's edge", {390, 335, 0}, 1},
        {"just outside it", {389, 335, 0}, 0},
        {"right button", {840, 380, 0}, 10},
        {"the later of stacked widgets, past inactive and non-interactable ones",
         {640, 360, 0},
         100},
        {"the canvas sorted on top wins the corner", {1230, 50, 0}, 10000},
        {"a locked group takes nothing", {50, 670, 0}, 0},
        {"nothing there", {5, 400, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tap(c.at), c.added);
    }
    // Hiding a widget counts from the very next tap, with no tick in between: Corner answers once
    // Badge is gone, and Under once Cover is.
    booted->find("Top")->setActive(false);
    EXPECT_EQ(tap({1230, 50, 0}), 20000) << "a hidden canvas uncovers the one below";
    booted->find("Canvas/Panel/Cover")->setActive(false);
    EXPECT_EQ(tap({640, 360, 0}), 1000);
}

TEST_F(WidgetHitTest, RectanglesScaleWithTheScreen) {
    // At twice the reference size all four numbers double. At 1920x720 the scale is min(1.5, 1) =
    // 1 and the panel is centred on 960, so it starts at 660, the centre of Left is at 760 and its
    // edge at 710.
    struct Case {
        Vec3 screen;
        ScreenRect left;
    } cases[] = {
        {{1280, 720, 0}, {390, 335, 100, 50}},
        {{2560, 1440, 0}, {780, 670, 200, 100}},
        // Wider than the reference: scaled by height, the panel stays centred.
        {{1920, 720, 0}, {710, 335, 100, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen.x);
        // This replaces the engine, so objects found at the previous size are gone and Left has to
        // be looked up again.
        boot(c.screen);
        auto r = WidgetServer::current().screenRect(*booted->find("Canvas/Panel/Left"));
        ASSERT_TRUE(r);
        EXPECT_FLOAT_EQ(r->x, c.left.x);
        EXPECT_FLOAT_EQ(r->y, c.left.y);
        EXPECT_FLOAT_EQ(r->width, c.left.width);
        EXPECT_FLOAT_EQ(r->height, c.left.height);
        // Ties the reported rectangle to the hit test: a tap at its centre has to reach the same
        // button.
        EXPECT_EQ(tap(r->centre()), 1);
    }
    EXPECT_FALSE(WidgetServer::current().screenRect(*booted->find("Sink"))) << "not a widget";
}

TEST_F(WidgetHitTest, TheWidgetPressedKeepsThePointerUntilItIsLifted) {
    boot();
    // Holds for the whole test because boot is not called again; another boot would destroy this
    // engine.
    Engine& e = *booted;
    // Keeps just the entries of the Grip, as other components can write to the same log.
    auto stick = [] {
        std::vector<std::string> out;
        for (auto& ev : events())
            if (ev.starts_with("stick.")) out.push_back(ev);
        return out;
    };
    // Sends a whole gesture before a single tick and returns what Stick was told. The hooks must
    // still come in order and one for one, without two drags being merged.
    auto run = [&](std::vector<std::pair<PointerKind, Vec3>> steps) {
        events().clear();
        for (auto& [kind, at] : steps)
            e.pointerAt(at, kind);
        e.tick(kFrame);
        return stick();
    };
    using K = PointerKind;
    // A drag reports the move since the pointer's last place, not since the press: (130, 90) -
    // (100, 100) = (30, -10), then (600, 400) - (130, 90) = (470, 310).
    EXPECT_EQ(run({{K::Down, {100, 100, 0}},
                   {K::Drag, {130, 90, 0}},
                   {K::Drag, {600, 400, 0}},
                   {K::Up, {600, 400, 0}}}),
              (std::vector<std::string>{"stick.down 100,100", "stick.drag 30,-10",
                                        "stick.drag 470,310", "stick.up 600,400"}))
        << "dragged off the widget: still its drags and its up, but no click";
    // Moving 10 pixels does not spoil the click, since the pointer is lifted inside Stick, which
    // spans 0 to 200 both ways. The click comes after the up.
    EXPECT_EQ(
        run({{K::Down, {20, 20, 0}}, {K::Up, {30, 30, 0}}}),
        (std::vector<std::string>{"stick.down 20,20", "stick.up 30,30", "stick.click 30,30"}));
    // Entering Stick with the pointer already down does not hand it the press, and lifting there
    // does not click it.
    EXPECT_TRUE(
        run({{K::Down, {700, 700, 0}}, {K::Drag, {100, 100, 0}}, {K::Up, {100, 100, 0}}}).empty())
        << "pressed on nothing, nothing is dragged";
    // Two fingers at once, each with its own widget.
    events().clear();
    // The last argument tells the fingers apart. Finger 1 keeps its own last place, so its drag is
    // 110 - 100 = 10 across; measured from finger 2 it would be -330,-260.
    e.pointerAt({100, 100, 0}, K::Down, 1);
    e.pointerAt({440, 360, 0}, K::Down, 2);
    e.pointerAt({440, 360, 0}, K::Up, 2);
    e.pointerAt({110, 100, 0}, K::Drag, 1);
    e.tick(kFrame);
    EXPECT_EQ(stick(), (std::vector<std::string>{"stick.down 100,100", "stick.drag 10,0"}));
    // Finger 2 went down and up on Left, which makes a click worth 1 even while finger 1 holds
    // Stick. The gestures before it clicked no button.
    EXPECT_EQ(e.find("Sink")->getComponent<Probe>()->counter, 1);
}

} // namespace
} // namespace lh::test
