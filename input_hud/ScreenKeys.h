#pragma once

#include "platform/store/StoreKey.h"

// The screen size recorded on the first run, which the resolution scaler divides ever after.
// The game's table of progress keys holds these too.
namespace lh::screen_keys {

inline constexpr StoreKey screenresolutionWid{"screenresolutionWid", 0};
inline constexpr StoreKey screenresolutionHi{"screenresolutionHi", 0};

} // namespace lh::screen_keys
