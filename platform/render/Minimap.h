#pragma once

#include "platform/core/Component.h"

namespace lh {

// A map in a corner of the screen: the scene seen from straight above, centred on `follow`
// (north up), with an arrow for each enabled MinimapIcon. Shown while its object is active.
class Minimap : public Component {
  public:
    Ref<SceneObject> follow; ///< unset: centred on the current camera
    float viewSize = 160;    ///< m of ground across the map
    float screenSize = 0.3f; ///< the map's side as a share of the screen's height
    float margin = 16;       ///< px from the screen's top right corner

    static void reflect(TypeBuilder<Minimap>& b) {
        b.field<&Minimap::follow>()
            .field<&Minimap::viewSize>()
            .unit("m")
            .range(10, 5000)
            .field<&Minimap::screenSize>()
            .range(0.05f, 1)
            .field<&Minimap::margin>()
            .unit("px");
    }
};

} // namespace lh
