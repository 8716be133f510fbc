#pragma once

#include <functional>

#include "app/Options.h"
#include "platform/Bootstrap.h"

namespace lh {

// What a window brings to a run: its backends and the frame's pacing. Without one a run is
// headless.
struct FrontEnd {
    Backends backends;
    std::function<void(Engine&)> started; // the first scene is loaded
    // Before each frame: events pumped, the frame's real length in seconds; negative to stop.
    std::function<float()> beginFrame;
    std::function<void()> endFrame; // the frame is drawn: present it
};

// Plays the game without a window or sound: frames of exactly 1/60 s, scripted actions, and a
// JSON dump of the state. Returns the process exit code: 0 normal end, 2 bad option, file or
// action (one line on stderr).
int runHeadless(const Options& o);

// The same run with a front-end: frames as long as they really take, and no end after the
// script's last action unless the run has a script.
int runGame(const Options& o, FrontEnd* front);

} // namespace lh
