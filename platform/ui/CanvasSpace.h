#pragma once

#include "platform/math/Vec3.h"

namespace lh {

class Canvas;

// How a canvas's reference pixels meet the screen. The reference area is scaled by the smaller
// of the width and height ratios and stays at the top left, so anchors hold to the screen edges.
namespace canvas_space {

// Screen pixels per reference pixel (1 for a canvas without a usable reference resolution).
float scale(const Canvas& c, Vec3 screen);
// The whole screen in the canvas's reference pixels.
Vec3 size(const Canvas& c, Vec3 screen);
Vec3 toReference(const Canvas& c, Vec3 screen, Vec3 point);
Vec3 toScreen(const Canvas& c, Vec3 screen, Vec3 reference);
// A point in window units (what the windowing system reports for the mouse) to drawn pixels,
// for windows whose drawable is larger than their logical size. A degenerate window maps to 0.
Vec3 windowToPixels(Vec3 window, Vec3 windowSize, Vec3 pixelSize);

} // namespace canvas_space
} // namespace lh
