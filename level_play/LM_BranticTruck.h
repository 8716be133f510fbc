#pragma once

#include <vector>

#include "platform/core/Component.h"

namespace lh {

// The level setup: switches on the chosen level's group and places truck and driver.
class LM_BranticTruck : public Component {
  public:
    std::vector<Ref<SceneObject>> levels;          ///< object group per level, index level - 1
    std::vector<Ref<SceneObject>> Truck_Position;  ///< truck start point per level
    std::vector<Ref<SceneObject>> Driver_Position; ///< driver start point per level
    static inline Ref<LM_BranticTruck> Instance;
    Ref<SceneObject> Environment;

    void awake() override;
    void start() override;
    void selectLevel();

    static void reflect(TypeBuilder<LM_BranticTruck>& b) {
        b.field<&LM_BranticTruck::levels>()
            .field<&LM_BranticTruck::Truck_Position>()
            .field<&LM_BranticTruck::Driver_Position>()
            .field<&Instance>()
            .field<&LM_BranticTruck::Environment>();
        b.op<&LM_BranticTruck::selectLevel>();
    }
};

} // namespace lh
