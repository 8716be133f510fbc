#pragma once

#include "platform/math/Vec3.h"

namespace lh {

enum class PointerKind { Down, Drag, Up, Click };

// Sees every pointer event queued by screen position (a click as its down and its up).
class PointerTap {
  public:
    virtual ~PointerTap() = default;
    virtual void pointer(Vec3 screen, PointerKind kind, int pointerId) = 0;
};

} // namespace lh
