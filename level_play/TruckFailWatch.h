#pragma once

#include "platform/core/Component.h"

namespace lh {

// Ends the run as failed when the truck leaves the world or lies overturned for a while.
class TruckFailWatch : public Component {
  public:
    float fallHeight = -20;    ///< m; below this the truck has left the world
    float overturnedUp = 0.3f; ///< the truck's up·world up below this counts as overturned
    float overturnSeconds = 5; ///< s of scaled time overturned before the run fails
    float overturnedFor = 0;   ///< s so far
    bool failed = false;

    void update() override;

    static void reflect(TypeBuilder<TruckFailWatch>& b) {
        b.field<&TruckFailWatch::fallHeight>()
            .unit("m")
            .field<&TruckFailWatch::overturnedUp>()
            .field<&TruckFailWatch::overturnSeconds>()
            .unit("s")
            .field<&TruckFailWatch::overturnedFor>()
            .unit("s")
            .state()
            .field<&TruckFailWatch::failed>()
            .state();
    }
};

} // namespace lh
