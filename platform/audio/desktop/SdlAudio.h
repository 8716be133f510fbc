#pragma once

#include <memory>
#include <string>

#include "platform/audio/MixerAudio.h"

namespace lh {

// The window's audio server: a mixer drained by the default output device (stereo float at
// 44100 Hz, SDL converting to what the device takes). Without a device it is a mixer nothing
// drains, and one log line says the game runs silent.
std::unique_ptr<MixerAudio> openSdlAudio(const std::string& soundsDir);

} // namespace lh
