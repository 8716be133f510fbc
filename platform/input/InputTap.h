#pragma once

#include <string_view>

#include "platform/math/Vec3.h"

namespace lh {

// Sees every write to the input's device states, after the input has taken it (values as
// stored: a pad axis clamped and inside its dead zone read 0). A recorder of what the player did
// listens here, so every device backend, the runner and the autopilot are heard the same way.
class InputTap {
  public:
    virtual ~InputTap() = default;
    virtual void value(std::string_view name, float v) = 0; // a named input set by name
    virtual void key(std::string_view key, bool down) = 0;  // mouse buttons are keys "MouseN"
    virtual void mousePosition(Vec3 p) = 0;
    virtual void mouseDelta(float dx, float dy) = 0;
    virtual void scroll(float steps) = 0;
    virtual void padButton(std::string_view button, bool down) = 0;
    virtual void padAxis(std::string_view axis, float v) = 0;
    virtual void touch(int fingerId, Vec3 p) = 0;
    virtual void touchEnd(int fingerId) = 0;
};

} // namespace lh
