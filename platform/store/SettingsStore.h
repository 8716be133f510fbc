#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace lh {

// The store file cannot be opened or created; the message names the file and the reason.
class StoreError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The player's progress: integer values by name, kept in an SQLite file with the single table
// settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL). Every set is on disk when it returns.
// Several processes may share one file. Main thread only.
class SettingsStore {
  public:
    // Opens or creates the store at path, creating missing parent folders. A corrupt file is moved
    // aside (logged) and replaced by a fresh store; a file that cannot be used at all throws
    // StoreError and is left as it is.
    explicit SettingsStore(std::string path);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // $XDG_DATA_HOME/longhaul/progress.db, else ~/.local/share/longhaul/progress.db; throws
    // StoreError when there is no home folder either
    static std::string defaultPath();

    int32_t getInt(std::string_view key);               // stored value, 0 when absent or unreadable
    void setInt(std::string_view key, int32_t value);   // durable on return; failures are logged
    bool hasKey(std::string_view key);                  // a value was ever set, even 0
    std::vector<std::pair<std::string, int32_t>> all(); // every key and value, sorted by key

    const std::string& path() const { return path_; }

  private:
    // False when the file is corrupt or not our store (why says how); throws when it cannot be
    // opened at all.
    bool tryOpen(std::string& why);
    void close();

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* set_ = nullptr;
    sqlite3_stmt* has_ = nullptr;
};

} // namespace lh
