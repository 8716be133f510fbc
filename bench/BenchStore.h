#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "platform/store/Settings.h"
#include "platform/store/SettingsStore.h"

namespace lh {

// A fresh progress store of its own for one benchmark (named after it and the process, so
// parallel runs do not share one), in use while this lives and removed after.
class BenchStore {
  public:
    explicit BenchStore(const std::string& name)
        : path_((std::filesystem::temp_directory_path() /
                 ("lh-" + name + "-bench-" + std::to_string(getpid()) + ".db"))
                    .string()) {
        Settings::use(std::make_shared<SettingsStore>(path_));
    }
    ~BenchStore() {
        Settings::use(nullptr);
        std::filesystem::remove(path_);
    }
    BenchStore(const BenchStore&) = delete;
    BenchStore& operator=(const BenchStore&) = delete;

  private:
    std::string path_;
};

} // namespace lh
