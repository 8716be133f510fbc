#pragma once

#include <vector>

#include "platform/core/Component.h"

namespace lh {

// Opens the level buttons up to the highest unlocked level ("levels" in the store) when the
// level panel first shows. It never locks a button.
class Unlock_Script : public Component {
  public:
    std::vector<Ref<SceneObject>> Click_Button; ///< entry i: the button of level i + 2
    std::vector<Ref<SceneObject>> LockImage;    ///< entry i: the lock over that button

    void start() override;
    // Opens the buttons of levels 2 to a.
    void unlock(int a);

    static void reflect(TypeBuilder<Unlock_Script>& b) {
        b.field<&Unlock_Script::Click_Button>().field<&Unlock_Script::LockImage>();
        b.op<&Unlock_Script::unlock>();
    }
};

} // namespace lh
