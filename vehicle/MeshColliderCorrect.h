#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace lh {

// On the invisible copy of a vehicle's body: what gets attached to the copy (a bullet hole) is
// handed over to the visual body, so that it travels with it.
class MeshColliderCorrect : public Component {
  public:
    Ref<SceneObject> Mesh; ///< the vehicle's visual body

    void onCollisionEnter(const Collision& c) override;

    static void reflect(TypeBuilder<MeshColliderCorrect>& b) {
        b.field<&MeshColliderCorrect::Mesh>();
    }

  private:
    std::vector<SceneObject*> descendants_; // scratch
};

} // namespace lh
