#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/store/StoreError.h"
#include "platform/store/StoreLock.h"

struct sqlite3;
struct sqlite3_stmt;

namespace lh {

// The player's progress: integer values by name, kept in an SQLite file with the single table
// settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL). One program at a time uses a file.
// The values are read once, at open, and reads are served from that copy, so a read never fails
// and never makes a value up; the copy changes only with a write that reached the disk.
// Main thread only.
class SettingsStore {
  public:
    using Entry = std::pair<std::string_view, int32_t>;

    // Opens or creates the store at path, creating missing parent folders. A corrupt file is moved
    // aside (logged) and replaced by a fresh store. Throws StoreError, leaving the file as it is,
    // when the file cannot be used: another program has it open, it is an SQLite database that is
    // not a progress store, or it cannot be read or written at all.
    explicit SettingsStore(std::string path);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // $XDG_DATA_HOME/longhaul/progress.db, else ~/.local/share/longhaul/progress.db; throws
    // StoreError when there is no home folder either
    static std::string defaultPath();

    std::optional<int32_t> find(std::string_view key) const;
    int32_t getInt(std::string_view key) const { return find(key).value_or(0); }
    bool hasKey(std::string_view key) const { return find(key).has_value(); } // even when 0
    std::vector<std::pair<std::string, int32_t>> all() const; // every key and value, by key

    // Writes the values in one transaction: on disk when it returns true. On false nothing of it
    // was saved; the error is logged and the values read back stay the old ones.
    bool setMany(const std::vector<Entry>& values);
    bool setInt(std::string_view key, int32_t value) { return setMany({{key, value}}); }

    const std::string& path() const { return path_; }

  private:
    // False when the file is corrupt (why says how); throws when it cannot be opened at all or is
    // not a progress store.
    bool tryOpen(std::string& why);
    void close();

    std::string path_;
    std::string shown_; // the path as messages print it
    std::optional<StoreLock> lock_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* set_ = nullptr;
    std::map<std::string, int32_t, std::less<>> values_;
};

} // namespace lh
