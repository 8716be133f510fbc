/*
 * Saves text by filling a temporary file named after the process and renaming it over the target
 * only once all bytes are written, synced and closed.
 */
#include "app/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/core/Printable.h"

namespace lh {

std::string atomicTemporary(const std::string& path) {
    return path + ".tmp-" + std::to_string(::getpid());
}

bool writeFileAtomically(const std::string& path, const std::string& text, mode_t mode,
                         std::string& error) {
    const std::string tmp = atomicTemporary(path);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) {
        error = "cannot write " + printable(tmp) + ": " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // A signal can interrupt the call before any byte goes out; it is then simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    bool ok = done == text.size() && ::fsync(fd) == 0;
    // The close stands first in the expression so that the descriptor is released even when the
    // write or sync has failed.
    ok = ::close(fd) == 0 && ok;
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        error = "cannot write " + printable(path) + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
    }
    return ok;
}

} // namespace lh
