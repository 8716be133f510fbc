/*
 * Finds out whether a recording could be written by testing the path and its folder, then creating
 * and removing a temporary file there.
 */
#include "app/RecordingFile.h"

#include "app/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include "platform/core/Printable.h"

namespace lh {

namespace fs = std::filesystem;

std::string checkRecordingPath(const std::string& path) {
    std::string name = "--record: " + inQuotes(path);
    std::error_code ec;
    if (fs::is_directory(path, ec)) return name + " is a folder; name a file";
    fs::path folder = fs::path(path).parent_path();
    // A bare file name has no parent path and means the current folder.
    if (folder.empty()) folder = ".";
    if (!fs::is_directory(folder, ec)) return name + ": no folder " + inQuotes(folder.string());
    if (fs::exists(path, ec) && !fs::is_regular_file(path, ec))
        return name + " is not a regular file";
    // The file is written through a new file beside it: try making one.
    std::string probe = atomicTemporary(path);
    // O_EXCL refuses a name already in use, so the unlink below removes only a file made here.
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return name + ": cannot write there (" + std::strerror(errno) + ")";
    ::close(fd);
    ::unlink(probe.c_str());
    return {};
}

} // namespace lh
