#pragma once

#include <vector>

#include "platform/math/Vec3.h"

namespace lh {

class Engine;
struct Action;

// A script's pointer drags, touches and mouse motion, which last over frames: each is a finger
// (or the mouse) that the runner moves on once before every frame, writing the engine's pointer
// events and the input's touch list and mouse as a device would.
class ScriptGestures {
  public:
    // Starts a drag, touch or mouse action now. Throws ScriptError when its object is missing or
    // has no widget rectangle on a canvas.
    void start(Engine& e, const Action& a);
    // Moves every gesture on to `now`, unscaled seconds since the start; once before each frame.
    void step(Engine& e, double now);
    bool empty() const { return active_.empty(); }

  private:
    struct Gesture {
        bool mouse = false;
        int finger = 0;
        Vec3 from, to;       // screen pixels; mouse: to is the whole motion
        double seconds = 0;  // from `from` to `to`
        double stay = 0;     // at `to` before the lift
        double started = -1; // when the first step ran
        int steps = 0;
        int mouseSteps = 1; // frames the mouse motion is spread over
        Vec3 last;
    };
    std::vector<Gesture> active_;
};

} // namespace lh
