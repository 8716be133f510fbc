#pragma once

#include "platform/core/Component.h"

namespace lh {

// The ears of the scene, usually on the active camera. Its volume scales every sound; it is
// process-wide, like the output device it stands for.
class AudioListener : public Component {
  public:
    static inline float volume = 1; ///< 0..1

    static void reflect(TypeBuilder<AudioListener>& b) { b.field<&volume>(); }
};

} // namespace lh
