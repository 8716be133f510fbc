/*
 * Plays scripted drags, touches and mouse motion over many frames as device input. start checks an
 * action, turns its widget offsets into screen pixels and queues a gesture without writing any
 * input. step then takes each queued gesture one frame on, writing Input and, for fingers, the
 * engine's pointer events, and drops the finished ones.
 */
#include "app/ScriptGestures.h"

#include <algorithm>
#include <cmath>

#include "app/Script.h"
#include "platform/core/Engine.h"
#include "platform/core/Printable.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/ui/WidgetRect.h"
#include "platform/ui/WidgetServer.h"

namespace lh {

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0; // the runner's frame, to spread mouse motion

// An offset from the widget's centre in reference pixels, on the screen.
Vec3 onScreen(const ScreenRect& r, const WidgetRect& w, Vec3 offset) {
    // Both axes take the width's scale: a widget 200 reference pixels wide and 300 on screen gives
    // 1.5, so an offset of 20 becomes 30. A zero width falls back to 1 rather than dividing by it.
    float scale = w.size.x > 0 ? r.width / w.size.x : 1;
    return r.centre() + Vec3{offset.x * scale, offset.y * scale, 0};
}

} // namespace

void ScriptGestures::start(Engine& e, const Action& a) {
    auto fail = [&](const std::string& msg) { throw ScriptError(a.label() + ": " + msg); };
    Gesture g;
    g.seconds = a.seconds;
    if (a.kind == Action::Kind::Mouse) {
        g.mouse = true;
        g.to = a.point;
        // The small subtraction keeps rounding from adding a frame: 0.5 s is 30 steps, not 31.
        // Zero seconds still gives one step.
        g.mouseSteps = std::max(1, int(std::ceil(a.seconds / kFrameSeconds - 1e-6)));
        active_.push_back(g);
        return;
    }
    SceneObject* o = e.find(a.target);
    if (!o) fail("no object " + inQuotes(a.target) + " in scene " + inQuotes(e.activeSceneName()));
    const WidgetRect* w = o->getComponent<WidgetRect>();
    std::optional<ScreenRect> r = WidgetServer::current().screenRect(*o);
    if (!w || !r) fail("object " + inQuotes(a.target) + " has no widget rectangle on a canvas");
    // A finger stays taken until the step that lifts it. Mouse gestures are skipped because they
    // leave finger at 0, which would clash with a real finger 0.
    for (const Gesture& other : active_)
        if (!other.mouse && other.finger == a.finger)
            fail("finger " + std::to_string(a.finger) + " is still down");
    g.finger = a.finger;
    g.stay = a.stay;
    if (a.kind == Action::Kind::Drag) {
        g.from = onScreen(*r, *w, a.from);
        g.to = onScreen(*r, *w, a.point);
    } else {
        g.from = g.to = onScreen(*r, *w, a.point);
    }
    active_.push_back(g);
}

void ScriptGestures::step(Engine& e, double now) {
    Input& input = Input::current();
    for (Gesture& g : active_) {
        // Time counts from the first step, not from start.
        if (g.started < 0) g.started = now;
        ++g.steps;
        if (g.mouse) {
            Vec3 d = g.to / float(g.mouseSteps);
            input.addMouseDelta(d.x, d.y);
            input.setMousePosition(Input::mousePosition() + d);
            continue;
        }
        double t = now - g.started;
        if (g.steps == 1) {
            g.last = g.from;
            input.setTouch(g.finger, g.from);
            input.setMousePosition(g.from);
            e.pointerAt(g.from, PointerKind::Down, g.finger);
            continue;
        }
        // Each frame lands at its share of the way; the lift comes a frame after the end.
        bool arrived = g.last == g.to;
        // The position must have matched the end in an earlier step, so the last Drag and the Up
        // fall in different frames. A touch matches from the outset and waits only for the time.
        if (arrived && t + 1e-9 >= g.seconds + g.stay) {
            input.endTouch(g.finger);
            e.pointerAt(g.last, PointerKind::Up, g.finger);
            g.steps = -1;
            continue;
        }
        float k = g.seconds > 0 ? float(std::min(1.0, t / g.seconds)) : 1.0f;
        Vec3 p = g.from + (g.to - g.from) * k;
        // A resting finger sends no Drag events.
        if (p == g.last) continue;
        g.last = p;
        input.setTouch(g.finger, p);
        input.setMousePosition(p);
        e.pointerAt(p, PointerKind::Drag, g.finger);
    }
    std::erase_if(active_, [](const Gesture& g) {
        return g.steps < 0 || (g.mouse && g.steps >= g.mouseSteps);
    });
}

} // namespace lh
