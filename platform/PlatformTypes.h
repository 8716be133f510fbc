#pragma once

namespace lh {

// Registers the engine layer's own component types (widgets, cameras, audio, physics).
void registerPlatformTypes();

} // namespace lh
