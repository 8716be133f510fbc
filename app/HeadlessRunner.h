#pragma once

#include "app/Options.h"

namespace lh {

// Plays the game without a window or sound: frames of exactly 1/60 s, scripted actions, and a
// JSON dump of the state. Returns the process exit code: 0 normal end, 2 bad option, file or
// action (one line on stderr).
int runHeadless(const Options& o);

} // namespace lh
