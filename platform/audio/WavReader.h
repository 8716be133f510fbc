#pragma once

#include <span>
#include <string>

#include "platform/audio/SoundClip.h"

namespace lh {

// RIFF WAVE files: PCM of 8, 16, 24 or 32 bits or 32-bit float, any channel count (mixed down
// to mono). A file that is not one of these throws std::runtime_error saying what is wrong.
SoundClip decodeWav(std::span<const unsigned char> bytes);
// Reads and decodes a file; the message of a failure names the file.
SoundClip readWav(const std::string& path);

} // namespace lh
