#include "platform/store/StoreLock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/core/Printable.h"
#include "platform/store/StoreError.h"

namespace lh {

StoreLock::StoreLock(const std::string& storePath) {
    const std::string path = storePath + ".lock";
    // Close-on-exec: a program the game starts must not keep the store locked after it.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0)
        throw StoreError(printable(storePath) + ": cannot create the lock file " + printable(path) +
                         ": " + std::strerror(errno));
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const int err = errno;
        // The holder writes its process id; it only names the holder in the message.
        char buf[24] = {};
        const ssize_t n = ::pread(fd_, buf, sizeof buf - 1, 0);
        const long pid = n > 0 ? std::strtol(buf, nullptr, 10) : 0;
        ::close(fd_);
        fd_ = -1;
        if (err != EWOULDBLOCK)
            throw StoreError(printable(storePath) + ": cannot lock " + printable(path) + ": " +
                             std::strerror(err));
        throw StoreError(printable(storePath) +
                         ": the progress store is in use by another program" +
                         (pid > 0 ? " (process " + std::to_string(pid) + ")" : std::string()) +
                         "; close it and try again");
    }
    // Only a refused program's message reads it, so a failed write costs nothing.
    const std::string pid = std::to_string(::getpid()) + "\n";
    [[maybe_unused]] const bool written =
        ::ftruncate(fd_, 0) == 0 && ::pwrite(fd_, pid.data(), pid.size(), 0) > 0;
}

StoreLock::~StoreLock() {
    if (fd_ >= 0) ::close(fd_);
}

} // namespace lh
