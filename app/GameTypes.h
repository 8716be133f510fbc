#pragma once

namespace lh {

// Registers every component type of the engine layer and the game, so scenes can name them.
void registerAllTypes();

} // namespace lh
