#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/Text.h"

namespace lh {

// The objective panel: types the level's instruction and offers its close button after 4 s.
class Objective : public Component {
  public:
    Ref<Text> ObjectiveText;
    static inline Ref<Objective> Instance;
    std::vector<std::string> Instructions; ///< per level, index level - 1
    Ref<SceneObject> OK_DoneButton;

    void start() override;
    Routine ShowObjective();
    void OKDone();

    static void reflect(TypeBuilder<Objective>& b) {
        b.field<&Objective::ObjectiveText>()
            .required()
            .field<&Instance>()
            .field<&Objective::Instructions>()
            .field<&Objective::OK_DoneButton>()
            .required();
        b.op<&Objective::OKDone>();
    }
};

} // namespace lh
