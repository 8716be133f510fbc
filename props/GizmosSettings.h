#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/math/Color.h"

namespace lh {

// How a scene editor draws the kit's helper shapes; the game reads none of it.
class GizmosSettings : public Component {
  public:
    std::string ResourcesPath;
    Color GizmosColor{0, 0, 0, 0.5f};
    Color WireGizmosColor{0.9f, 0.4f, 0.2f, 0.5f};
    std::string StepVisualizerMesh; ///< mesh names
    std::string StepVisualizerWireMesh;
    std::string HandVisualizerMesh;
    std::string HandVisualizerWireMesh;

    static void reflect(TypeBuilder<GizmosSettings>& b) {
        b.field<&GizmosSettings::ResourcesPath>()
            .field<&GizmosSettings::GizmosColor>()
            .field<&GizmosSettings::WireGizmosColor>()
            .field<&GizmosSettings::StepVisualizerMesh>()
            .field<&GizmosSettings::StepVisualizerWireMesh>()
            .field<&GizmosSettings::HandVisualizerMesh>()
            .field<&GizmosSettings::HandVisualizerWireMesh>();
    }
};

} // namespace lh
