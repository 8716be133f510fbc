#pragma once

#include <string>
#include <sys/types.h>

namespace lh {

// Writes `text` to a new file beside `path` (created with `mode`, never through a link), syncs
// it and renames it over `path`, so a reader sees the old file or the whole new one. False with
// `error` set ("cannot write PATH: reason") when it could not; nothing is left behind then.
bool writeFileAtomically(const std::string& path, const std::string& text, mode_t mode,
                         std::string& error);

// The name of that new file beside `path`.
std::string atomicTemporary(const std::string& path);

} // namespace lh
