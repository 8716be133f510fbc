#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/WidgetServer.h"
#include "tests/support/SceneFixture.h"

namespace lh::test {
namespace {

struct Panel {
    const char* path;
    const char* locks = nullptr; // whose event dispatcher the game disables while it shows it
};
struct Screen {
    const char* scene;
    std::vector<Panel> panels; // each shown alone over what the scene shows at first
};

class SceneWidgets : public SceneFixture, public ::testing::WithParamInterface<Screen> {};

void widgetsIn(SceneObject& o, std::vector<SceneObject*>& out) {
    if (!o.activeInHierarchy()) return;
    if (auto* es = o.getComponent<EventSystem>(); es && !es->enabled()) return; // locked
    bool widget = false;
    for (auto& c : o.components()) {
        if (!(c->type().hooks & HookPointer) || !c->isActiveAndEnabled()) continue;
        auto* b = o.getComponent<Button>();
        widget = !b || b->interactable;
    }
    if (widget) out.push_back(&o);
    for (SceneObject* ch : o.children())
        widgetsIn(*ch, out);
}

// A mouse or a finger reaches every widget on show the way a script does: each has a rectangle,
// and a tap at its centre finds that widget and no other.
TEST_P(SceneWidgets, EveryShownWidgetIsTheOneTappedAtItsCentre) {
    load(GetParam().scene);
    tick();
    auto check = [&](const std::string& what) {
        SCOPED_TRACE(what);
        std::vector<SceneObject*> shown;
        for (SceneObject* r : engine->roots())
            widgetsIn(*r, shown);
        ASSERT_FALSE(shown.empty());
        for (SceneObject* w : shown) {
            SCOPED_TRACE(w->path());
            auto rect = WidgetServer::current().screenRect(*w);
            ASSERT_TRUE(rect) << "no rectangle";
            EXPECT_GT(rect->width, 0);
            EXPECT_EQ(WidgetServer::current().pick(rect->centre()), w);
        }
    };
    check("as loaded");
    for (const Panel& shows : GetParam().panels) {
        SceneObject& panel = obj(shows.path);
        if (shows.locks) comp<EventSystem>(shows.locks).setEnabled(false);
        // The panel's siblings step aside, as the game's own panel switches do.
        std::vector<std::pair<SceneObject*, bool>> was;
        for (SceneObject* sib : panel.parent()->children())
            was.push_back({sib, sib->activeSelf()});
        for (auto& [sib, on] : was)
            sib->setActive(sib == &panel);
        std::vector<std::pair<SceneObject*, bool>> up;
        for (SceneObject* p = &panel; p; p = p->parent()) {
            up.push_back({p, p->activeSelf()});
            p->setActive(true);
        }
        check(shows.path);
        for (auto& [o, on] : up)
            o->setActive(on);
        for (auto& [sib, on] : was)
            sib->setActive(on);
        if (shows.locks) comp<EventSystem>(shows.locks).setEnabled(true);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Game, SceneWidgets,
    ::testing::Values(Screen{"2nd_Scene",
                             {{"Canvas/Main_Panel"},
                              {"Canvas/Truck_S_Panel"},
                              {"Canvas/Mode_Panel"},
                              {"Canvas/Levels_Panel"},
                              {"Canvas/Quit_Panel"}}},
                      Screen{"3rd_Scene",
                             {{"Canvas/PauseUI"},
                              {"Canvas/FailUI"},
                              {"Canvas/CompleteUI"},
                              {"Canvas/StartButton"},
                              {"Canvas/EnterButton"},
                              {"MainDriveCanvas/ControlsButtons/Buttons", "DriverCanvas"},
                              {"MainDriveCanvas/ControlsButtons/Wheel", "DriverCanvas"}}}));

} // namespace
} // namespace lh::test
