#pragma once

// Running the game program headless from a test, and reading its dump.

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace lh::test {

// A fresh temporary folder, removed with the object.
class TempDir {
  public:
    explicit TempDir(const std::string& prefix = "lh-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

struct GameRun {
    int code = -1;       // exit code
    std::string err;     // what it printed on stderr
    nlohmann::json dump; // its --dump file, null when none was written
};

// Runs `longhaul --headless <args> --dump <dir>/out.json` with stderr captured in `dir`.
GameRun runGame(const TempDir& dir, const std::string& args);

const nlohmann::json* dumpedObject(const nlohmann::json& dump, const std::string& path);
// A field of the first component of the type on the object; null when there is none.
nlohmann::json dumpedField(const nlohmann::json& dump, const std::string& path,
                           const std::string& type, const std::string& field);
bool dumpedShown(const nlohmann::json& dump, const std::string& path);

} // namespace lh::test

namespace lh {
class SettingsStore;
}

namespace lh::test {

// A progress store in a temporary folder, used by the game while this object lives.
class ScopedStore {
  public:
    ScopedStore();
    ~ScopedStore();
    SettingsStore& store() { return *store_; }
    const TempDir& dir() const { return dir_; }

  private:
    TempDir dir_{"lh-store"};
    std::shared_ptr<SettingsStore> store_;
};

} // namespace lh::test
