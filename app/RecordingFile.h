#pragma once

#include <string>

namespace lh {

// The file a recording goes to, checked when the run starts so that a run never ends with its
// recording lost: the path names no folder, its folder exists and takes a new file. Returns what
// is wrong ("--record: ..."), empty when it can be written.
std::string checkRecordingPath(const std::string& path);

} // namespace lh
