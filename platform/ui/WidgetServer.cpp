/*
 * Computes where widgets lie on screen and which one a point hits. Layout works in the canvas's
 * reference pixels: the screen size is divided by the canvas scale, rectangles are resolved from
 * the nearest ancestor with a rectangle downwards, and the result is multiplied back to screen
 * pixels. pick() walks all roots with the same layout as screenRect(), so hits agree with the
 * rectangles that are drawn for the same screen size.
 */
#include "platform/ui/WidgetServer.h"

#include <cmath>
#include <stdexcept>

#include "platform/core/Engine.h"
#include "platform/render/RenderServer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasSpace.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Slider.h"
#include "platform/ui/WidgetRect.h"

namespace lh {

namespace {

// Without a render server a default size stands in, so layout and picking still work headless.
Vec3 screenSize() {
    RenderServer* r = engine().servers().render;
    return r ? r->screenSize() : HeadlessRender::kDefaultSize;
}

// The search begins at the object itself and the nearest canvas wins, whether or not it is
// enabled.
const Canvas* canvasOf(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->parent())
        if (const Canvas* c = p->getComponent<Canvas>()) return c;
    return nullptr;
}

// A rectangle in the canvas's reference pixels and the scale the object's children inherit.
struct Laid {
    ScreenRect rect;
    float sx = 1, sy = 1;
};

// The local scales of the object and its ancestors below the canvas scale its rectangle about
// its centre (a pressed button swells, a crosshair widens) and the offsets of its children.
Laid layout(const SceneObject& o, const WidgetRect& r, const SceneObject& canvas, Vec3 canvasSize) {
    // Used as it stands when no ancestor below the canvas has a rectangle: the whole canvas at
    // scale 1.
    Laid parent{{0, 0, canvasSize.x, canvasSize.y}};
    for (const SceneObject* p = o.parent(); p && p != &canvas; p = p->parent())
        if (const WidgetRect* pr = p->getComponent<WidgetRect>()) {
            // The recursion carries the scales of all ancestors with rectangles; an ancestor
            // without one is stepped over, and its scale does not count.
            parent = layout(*p, *pr, canvas, canvasSize);
            break;
        }
    const Vec3 own = o.localScale();
    const float sx = parent.sx * own.x, sy = parent.sy * own.y;
    const ScreenRect& pr = parent.rect;
    // On an 800 by 600 canvas, anchor (1, 1) and position (-100, -50) put the centre at (700,
    // 550); size 160 by 40 then starts at (620, 530). The offset uses the parent's scale, not the
    // object's own, so a swelling widget stays centred.
    float cx = pr.x + r.anchor.x * pr.width + r.position.x * parent.sx;
    float cy = pr.y + r.anchor.y * pr.height + r.position.y * parent.sy;
    // A mirrored object has a negative scale; the absolute value keeps the size positive, which
    // ScreenRect::contains() relies on.
    float w = std::fabs(r.size.x * sx), h = std::fabs(r.size.y * sy);
    return {{cx - w / 2, cy - h / 2, w, h}, sx, sy};
}

// The type is matched exactly, which makes the static casts valid; other component types count as
// interactable.
bool interactable(const Component& c) {
    if (c.type().type == typeid(Button)) return static_cast<const Button&>(c).interactable;
    if (c.type().type == typeid(Slider)) return static_cast<const Slider&>(c).interactable;
    return true;
}

bool takesPointer(const SceneObject& o) {
    bool any = false;
    for (auto& c : o.components()) {
        if (!(c->type().hooks & HookPointer) || !c->isActiveAndEnabled()) continue;
        // One running pointer component that is not interactable rules out the whole object, even
        // if another would accept the event.
        if (!interactable(*c)) return false;
        any = true;
    }
    return any;
}

struct Best {
    SceneObject* object = nullptr;
    int order = 0;
};

void pickIn(SceneObject& o, Vec3 point, Vec3 screen, const Canvas* canvas, Best& best) {
    if (!o.activeInHierarchy()) return;
    // A disabled dispatcher gates everything below it.
    if (const EventSystem* es = o.getComponent<EventSystem>(); es && !es->enabled()) return;
    // The nearest canvas replaces the one passed down, so a nested canvas is ranked here by its
    // own sorting order.
    if (const Canvas* c = o.getComponent<Canvas>()) canvas = c;
    if (canvas && o.getComponent<WidgetRect>() && takesPointer(o)) {
        float scale = canvas_space::scale(*canvas, screen);
        const SceneObject& co = canvas->object();
        ScreenRect r = layout(o, *o.getComponent<WidgetRect>(), co, screen / scale).rect;
        ScreenRect s{r.x * scale, r.y * scale, r.width * scale, r.height * scale};
        // Later in the walk is drawn later, so on top inside the same sorting order.
        if (s.contains(point) && (!best.object || canvas->sortingOrder >= best.order)) {
            best.object = &o;
            best.order = canvas->sortingOrder;
        }
    }
    // Children are tried even when the point misses their parent, since they may lie outside its
    // rectangle.
    for (SceneObject* ch : o.children())
        pickIn(*ch, point, screen, canvas, best);
}

} // namespace

WidgetServer& WidgetServer::current() {
    WidgetServer* s = engine().servers().widgets;
    if (!s) throw std::logic_error("the engine has no widget server (not built by the bootstrap)");
    return *s;
}

std::optional<ScreenRect> WidgetServer::screenRect(const SceneObject& o) const {
    return screenRect(o, screenSize());
}

std::optional<ScreenRect> WidgetServer::screenRect(const SceneObject& o, Vec3 screen) {
    const WidgetRect* r = o.getComponent<WidgetRect>();
    const Canvas* canvas = canvasOf(o);
    if (!r || !canvas) return std::nullopt;
    float scale = canvas_space::scale(*canvas, screen);
    ScreenRect u = layout(o, *r, canvas->object(), screen / scale).rect;
    return ScreenRect{u.x * scale, u.y * scale, u.width * scale, u.height * scale};
}

// Here `screen` is the point to test, while `size` holds the screen's dimensions. The result is
// null when nothing is hit.
SceneObject* WidgetServer::pick(Vec3 screen) {
    Best best;
    Vec3 size = screenSize();
    for (SceneObject* r : engine().roots())
        pickIn(*r, screen, size, nullptr, best);
    return best.object;
}

} // namespace lh
