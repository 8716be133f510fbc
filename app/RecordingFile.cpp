#include "app/RecordingFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include "platform/core/Printable.h"

namespace lh {

namespace fs = std::filesystem;

namespace {

std::string temporaryBeside(const std::string& path) {
    return path + ".tmp-" + std::to_string(::getpid());
}

} // namespace

std::string checkRecordingPath(const std::string& path) {
    std::string name = "--record: " + inQuotes(path);
    std::error_code ec;
    if (fs::is_directory(path, ec)) return name + " is a folder; name a file";
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty()) folder = ".";
    if (!fs::is_directory(folder, ec)) return name + ": no folder " + inQuotes(folder.string());
    if (fs::exists(path, ec) && !fs::is_regular_file(path, ec))
        return name + " is not a regular file";
    // The file is written through a new file beside it: try making one.
    std::string probe = temporaryBeside(path);
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return name + ": cannot write there (" + std::strerror(errno) + ")";
    ::close(fd);
    ::unlink(probe.c_str());
    return {};
}

std::string writeFileAtomically(const std::string& path, const std::string& text) {
    std::string tmp = temporaryBeside(path);
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return inQuotes(tmp) + ": " + std::strerror(errno);
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fflush(f) == 0 && ok;
    ok = ::fsync(::fileno(f)) == 0 && ok;
    int err = errno;
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        err = ok ? errno : err;
        ::unlink(tmp.c_str());
        return inQuotes(path) + ": " + std::strerror(err);
    }
    return {};
}

} // namespace lh
