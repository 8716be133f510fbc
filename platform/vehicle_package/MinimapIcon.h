#pragma once

#include <string>

#include "platform/core/Component.h"

namespace lh {

// Marks its object on the minimap; the component's enabled flag is whether it is shown.
class MinimapIcon : public Component {
  public:
    std::string icon = "truck"; ///< sprite name for the front-end
    bool rotateWithObject = true;

    // Shows or hides the icon (recorded as a package call).
    void show(bool on);

    static void reflect(TypeBuilder<MinimapIcon>& b);
};

} // namespace lh
