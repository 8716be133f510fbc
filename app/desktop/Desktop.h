#pragma once

#include "app/Options.h"

namespace lh {

// Plays the game in a window (SDL2, OpenGL 3.3 core, Dear ImGui): frames as long as they really
// take, vsync on unless benchmarking; the same options, scripts and dumps as a headless run.
// Returns the process exit code.
int runDesktop(const Options& o);

} // namespace lh
