#pragma once

#include <optional>

#include "platform/core/Module.h"
#include "platform/math/Vec3.h"

namespace lh {

class SceneObject;

// A rectangle on the screen, in pixels (origin top left, y down).
struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool contains(Vec3 p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    Vec3 centre() const { return {x + width / 2, y + height / 2, 0}; }
};

// Finds widgets by screen position for pointer events: widget rectangles laid out on their
// canvas and scaled to the render server's screen.
class WidgetServer : public Module {
  public:
    // The current engine's server; throws std::logic_error when it has none.
    static WidgetServer& current();

    // The object's rectangle on screen; none when it has no WidgetRect or is on no canvas.
    std::optional<ScreenRect> screenRect(const SceneObject& o) const;
    // The same on a screen of the given size (pixels).
    static std::optional<ScreenRect> screenRect(const SceneObject& o, Vec3 screen);
    // The topmost widget under the point that takes pointer events: an active object with a
    // rectangle and a running component with a pointer hook, interactable, not under a disabled
    // event dispatcher. Canvases with a higher sorting order are on top; inside one, later objects
    // are drawn over earlier ones.
    SceneObject* pick(Vec3 screen) override;
};

} // namespace lh
