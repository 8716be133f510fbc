#pragma once

#include "platform/math/Color.h"
#include "platform/math/Vec3.h"

namespace lh {

// What a component's debug-draw hook draws with, in world space. The render server passes its
// own; headless runs draw nothing and call no debug-draw hook.
class DebugDraw {
  public:
    virtual ~DebugDraw() = default;
    virtual void line(Vec3 from, Vec3 to, Color color) = 0;
    virtual void sphere(Vec3 centre, float radius, Color color) = 0;
};

} // namespace lh
