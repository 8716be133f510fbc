#pragma once

#include "platform/core/Component.h"

namespace lh {

// The intro sequencer: child 0 and child 1 of its object are the two intro shots.
class CutScene_MovieManager : public Component {
  public:
    static inline Ref<CutScene_MovieManager> Instance;

    void start() override;
    Routine Movies_Scene();

    static void reflect(TypeBuilder<CutScene_MovieManager>& b) {
        b.field<&Instance>();
        b.op<&CutScene_MovieManager::Movies_Scene>();
    }
};

} // namespace lh
