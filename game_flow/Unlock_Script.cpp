/*
 * Opens level buttons from stored progress: start() passes the saved level to unlock(), which
 * hides locks and makes buttons interactable.
 */
#include "game_flow/Unlock_Script.h"

#include <algorithm>
#include <cstdint>

#include "game_flow/ProgressKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/store/Settings.h"
#include "platform/ui/Button.h"

namespace lh {

void Unlock_Script::start() {
    unlock(Settings::get(progress::levels));
}

// Entry i stands for level i + 2, so a = 4 opens entries 0 to 2 and a = 1 opens none.
void Unlock_Script::unlock(int a) {
    size_t n = std::min(Click_Button.size(), LockImage.size()); // never past either array
    // Compared in 64 bits: a corrupt stored value near INT_MIN must not overflow.
    for (size_t i = 0; i < n && int64_t(i) + 2 <= a; ++i) {
        LockImage[i]->setActive(false);
        Button* button = Click_Button[i]->getComponent<Button>();
        if (!button) {
            Log::error("Unlock_Script on \"" + object().path() + "\": Click_Button[" +
                       std::to_string(i) + "] (\"" + Click_Button[i]->path() + "\") has no Button");
            // Only this entry is given up; later levels still open.
            continue;
        }
        button->interactable = true;
    }
}

} // namespace lh
