#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Vec3.h"

namespace lh {

// A level's road as a line of points on its surface, in world space, from the start past the
// loading bay to the delivery point: the way a driver takes through the level.
class DrivingRoute : public Component {
  public:
    std::vector<Vec3> points; ///< m, world space, in driving order

    // Length along the line to its last point.
    float length() const;

    static void reflect(TypeBuilder<DrivingRoute>& b) {
        b.field<&DrivingRoute::points>().unit("m").validate([](const DrivingRoute& r) {
            return r.points.size() < 2 ? std::string("points: a route needs two or more")
                                       : std::string();
        });
    }
};

} // namespace lh
