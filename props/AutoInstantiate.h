#pragma once

#include "platform/core/Binding.h"
#include "platform/core/Component.h"

namespace lh {

// Spawns a template at its own pose, once or on a repeating schedule (scaled time) that starts
// at the object's first frame.
class AutoInstantiate : public Component {
  public:
    TemplateRef Prefab;
    float TimeToSpawn = 2;   ///< s to the first spawn
    bool Repeat = false;     ///< spawn again every RepeatingTime
    float RepeatingTime = 1; ///< s between repeated spawns

    void start() override;
    void InstantiatePrefab();

    static void reflect(TypeBuilder<AutoInstantiate>& b) {
        b.field<&AutoInstantiate::Prefab>()
            .field<&AutoInstantiate::TimeToSpawn>()
            .unit("s")
            .field<&AutoInstantiate::Repeat>()
            .field<&AutoInstantiate::RepeatingTime>()
            .unit("s");
        b.op<&AutoInstantiate::InstantiatePrefab>();
        b.validate([](AutoInstantiate& a) -> std::string {
            if (a.Repeat && !(a.RepeatingTime > 0))
                return "RepeatingTime: must be above 0 to repeat";
            return {};
        });
    }
};

} // namespace lh
