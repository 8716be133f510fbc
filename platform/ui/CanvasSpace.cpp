/*
 * Converts between screen pixels and a canvas's reference pixels by one uniform factor, with no
 * offset. size() and both conversions take it from scale(), so toScreen() undoes toReference() up
 * to rounding.
 */
#include "platform/ui/CanvasSpace.h"

#include <algorithm>

#include "platform/ui/Canvas.h"

namespace lh::canvas_space {

float scale(const Canvas& c, Vec3 screen) {
    Vec3 ref = c.referenceResolution;
    if (!(ref.x > 0 && ref.y > 0)) return 1;
    // A 1920x1200 screen over 1280x720 gives min(1.5, 1.67) = 1.5, so size() is 1280x800.
    float s = std::min(screen.x / ref.x, screen.y / ref.y);
    // A zero-sized screen yields 1, which keeps callers from dividing by zero.
    return s > 0 ? s : 1;
}

Vec3 size(const Canvas& c, Vec3 screen) {
    float s = scale(c, screen);
    return {screen.x / s, screen.y / s, 0};
}

Vec3 toReference(const Canvas& c, Vec3 screen, Vec3 point) {
    float s = scale(c, screen);
    return {point.x / s, point.y / s, 0};
}

Vec3 toScreen(const Canvas& c, Vec3 screen, Vec3 reference) {
    float s = scale(c, screen);
    return {reference.x * s, reference.y * s, 0};
}

Vec3 windowToPixels(Vec3 window, Vec3 windowSize, Vec3 pixelSize) {
    if (!(windowSize.x > 0 && windowSize.y > 0)) return {};
    return {window.x * pixelSize.x / windowSize.x, window.y * pixelSize.y / windowSize.y, 0};
}

} // namespace lh::canvas_space
