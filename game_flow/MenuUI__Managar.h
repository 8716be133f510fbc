#pragma once

#include "platform/core/Component.h"

namespace lh {

// The menu controller. Its class-wide fields are the selections carried from the menu into play;
// they live as long as the process and are never stored.
class MenuUI__Managar : public Component {
public:
    static inline Ref<MenuUI__Managar> Instance;
    static inline int level_No = 0;        ///< level being played, 1..10
    static inline int BranticTruck_No = 0; ///< truck shown in the showroom, 1..3
    static inline int Mode_No = 0;         ///< 0 until "ModeOne" is chosen, then 1

    static void reflect(TypeBuilder<MenuUI__Managar>& b) {
        b.field("Instance", &Instance)
            .field("level_No", &level_No)
            .field("BranticTruck_No", &BranticTruck_No)
            .field("Mode_No", &Mode_No);
    }
};

} // namespace lh
