#pragma once

#include "platform/core/Component.h"

namespace lh {

// Sets the direction arrows (its object's children) out along the chosen level's road, once
// that level's route is shown: one every `spacing` metres from `firstAt` on, `height` above the
// road and pointing along it. Without a shown route they stay where the scene put them.
class RouteArrows : public Component {
  public:
    float firstAt = 40; ///< m along the road from its start (20 m behind the truck)
    float spacing = 24; ///< m between two arrows
    float height = 3;   ///< m above the road
    bool placed = false;

    void update() override;

    static void reflect(TypeBuilder<RouteArrows>& b) {
        b.field<&RouteArrows::firstAt>()
            .unit("m")
            .range(0, 10000)
            .field<&RouteArrows::spacing>()
            .unit("m")
            .range(1, 10000)
            .field<&RouteArrows::height>()
            .unit("m")
            .field<&RouteArrows::placed>()
            .state();
    }

  private:
    int looks_ = 0; // frames spent looking for a shown route
};

} // namespace lh
