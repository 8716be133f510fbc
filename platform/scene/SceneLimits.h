#pragma once

// What one file may ask of the loader: bad or hostile files are refused with a message naming the
// limit instead of exhausting the stack, memory or time.

#include <cstddef>

namespace lh::limits {

// Bytes of one JSON file of the game (scene, template, build list, script, configuration).
constexpr size_t kFileBytes = 8u << 20;
constexpr const char* kFileBytesText = "8 MiB";
// Nesting of arrays and objects inside one JSON file.
constexpr int kJsonDepth = 128;
// Nesting of objects in a scene or template, its templates expanded.
constexpr int kObjectDepth = 64;
// Objects of a scene or template, its templates expanded.
constexpr size_t kObjects = 100000;
// Text of a scene or template with each template's text counted once per instance: bounds the
// memory a chain of templates that instance each other several times can ask for.
constexpr size_t kExpandedBytes = 32u << 20;
constexpr const char* kExpandedBytesText = "32 MiB";

} // namespace lh::limits
