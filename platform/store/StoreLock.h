#pragma once

#include <string>

namespace lh {

// Keeps other programs off one store file: an exclusive lock on <store>.lock, held while the object
// lives. The kernel drops the lock when the process ends, however it ends, so a killed game never
// leaves the store locked.
class StoreLock {
  public:
    // Throws StoreError when another program holds the lock (or the lock file cannot be made).
    explicit StoreLock(const std::string& storePath);
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

  private:
    int fd_ = -1;
};

} // namespace lh
