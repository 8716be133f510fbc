#pragma once

#include <SDL.h>
#include <string_view>

namespace lh {

// The name Input knows a keyboard key by ("A", "Space", "LeftShift", ...), from the key's
// symbol so that letters are the ones printed on the key; empty for a key the game has no name
// for.
std::string_view keyName(SDL_Keycode key);

} // namespace lh
