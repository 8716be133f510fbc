#include "level_play/RouteArrows.h"

#include <cmath>

#include "level_play/DrivingRoute.h"
#include "platform/core/Engine.h"

namespace lh {

void RouteArrows::update() {
    if (placed) return;
    const DrivingRoute* route = nullptr;
    for (DrivingRoute* r : engine().findObjectsOfType<DrivingRoute>())
        if (r->isActiveAndEnabled()) route = r;
    // The level is shown in the first frame; a scene that shows none keeps its arrows.
    if (!route && ++looks_ < 10) return;
    placed = true;
    if (!route) return;
    const std::vector<Vec3>& pts = route->points;
    float at = firstAt, walked = 0;
    size_t i = 0;
    for (SceneObject* arrow : object().children()) {
        // The segment holding `at`, then the point on it.
        while (i + 2 < pts.size() && walked + distance(pts[i], pts[i + 1]) < at)
            walked += distance(pts[i], pts[i + 1]), ++i;
        Vec3 a = pts[i], b = pts[i + 1], d = b - a;
        float len = d.magnitude();
        float t = len > 0 ? clamp01((at - walked) / len) : 0;
        arrow->setPosition(lerp(a, b, t) + Vec3{0, height, 0});
        arrow->setRotation(Quat::euler(0, std::atan2(d.x, d.z) * kRad2Deg, 0));
        at += spacing;
    }
}

} // namespace lh
