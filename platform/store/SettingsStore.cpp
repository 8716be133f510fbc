#include "platform/store/SettingsStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/Log.h"
#include "platform/core/Printable.h"
#include "platform/store/UserFolder.h"

namespace lh {

namespace {

using Clock = std::chrono::steady_clock;

// How long a call waits for another process that holds the write lock before it gives up. A
// commit takes milliseconds, so reaching this means the other process is stuck.
constexpr int kBusyMs = 5000;

bool isBusy(int rc) {
    return (rc & 0xff) == SQLITE_BUSY;
}
bool isCorrupt(int rc) {
    return (rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT;
}

// sqlite's message plus the OS reason behind it, when there is one.
std::string reason(sqlite3* db) {
    std::string r = db ? sqlite3_errmsg(db) : "out of memory";
    if (int e = db ? sqlite3_system_errno(db) : 0) r += std::string(" (") + std::strerror(e) + ")";
    return printable(r);
}

// The busy timeout covers most lock waits, but sqlite returns SQLITE_BUSY at once in a few
// cases (e.g. recovering another process's log); retry those until the same deadline.
int stepRetrying(sqlite3_stmt* s) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(kBusyMs);
    for (;;) {
        int rc = sqlite3_step(s);
        if (!isBusy(rc) || Clock::now() >= deadline) return rc;
        sqlite3_reset(s);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Runs one statement to the end; *first gets the first column of the first row.
int run(sqlite3* db, const char* sql, std::string* first = nullptr) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(kBusyMs);
    for (;;) {
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        if (rc == SQLITE_OK) {
            bool seen = false;
            while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
                if (first && !seen) {
                    const unsigned char* t = sqlite3_column_text(s, 0);
                    *first = t ? reinterpret_cast<const char*>(t) : "";
                }
                seen = true;
            }
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        }
        sqlite3_finalize(s);
        if (!isBusy(rc) || Clock::now() >= deadline) return rc;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void bindKey(sqlite3_stmt* s, std::string_view key) {
    // A null pointer would bind SQL NULL, which the primary key accepts and never matches.
    sqlite3_bind_text64(s, 1, key.data() ? key.data() : "", key.size(), SQLITE_STATIC, SQLITE_UTF8);
}

int32_t clampToInt32(sqlite3_int64 v) {
    return static_cast<int32_t>(std::clamp<sqlite3_int64>(v, std::numeric_limits<int32_t>::min(),
                                                          std::numeric_limits<int32_t>::max()));
}

// Creates the missing folders above path, private to the user as the XDG layout asks.
void makeParents(const std::string& path) {
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::filesystem::path cur;
    for (const auto& part : parent) {
        cur /= part;
        if (::mkdir(cur.c_str(), 0700) != 0 && errno != EEXIST)
            throw StoreError(printable(path) + ": cannot create the folder " +
                             printable(cur.string()) + ": " + std::strerror(errno));
    }
}

bool fileId(const std::string& path, dev_t& dev, ino_t& ino) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    dev = st.st_dev;
    ino = st.st_ino;
    return true;
}

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Renames the store file and its sidecars to <path>.corrupt-YYYYMMDD-HHMMSS[-n]; returns the new
// name. Keeping the sidecars with it matters: a stale log left behind would be replayed into the
// fresh store.
std::string moveAside(const std::string& path, const std::string& why) {
    const std::string target = corruptName(path, "-wal");

    auto fail = [&](const std::string& from) {
        return StoreError(printable(path) + ": " + why + ", and " + printable(from) +
                          " could not be moved aside: " + std::strerror(errno));
    };
    if (std::rename(path.c_str(), target.c_str()) != 0) throw fail(path);
    for (const char* side : {"-wal", "-shm", "-journal"}) {
        const std::string from = path + side;
        if (exists(from) && std::rename(from.c_str(), (target + side).c_str()) != 0)
            throw fail(from);
    }
    return target;
}

} // namespace

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)), shown_(printable(path_)) {
    if (path_.empty()) throw StoreError("settings store: no file name given");
    struct stat st;
    if (::stat(path_.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        throw StoreError(shown_ + ": cannot open the settings store: it is a directory");
    makeParents(path_);
    // The log and lock files are created next to the store, so a read-only folder cannot work
    // even when the file itself is writable.
    const std::string folder = std::filesystem::path(path_).parent_path().empty()
                                   ? std::string(".")
                                   : std::filesystem::path(path_).parent_path().string();
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        throw StoreError(shown_ + ": cannot open the settings store: the folder " +
                         printable(folder) + " is not writable (" + std::strerror(errno) + ")");
    // Before the file is looked at: two programs on one store would each write from their own
    // copy of the values, and the later write would undo the other's.
    lock_.emplace(path_);
    // Reading a database in WAL mode makes its log and index files; a refused file must be left
    // as it was found.
    const bool hadLog = exists(path_ + "-wal"), hadIndex = exists(path_ + "-shm");

    try {
        // A second round covers another process replacing the file while we looked at it.
        for (int attempt = 0;; ++attempt) {
            dev_t dev{};
            ino_t ino{};
            const bool had = fileId(path_, dev, ino);
            std::string why;
            if (tryOpen(why)) return;
            close();
            if (attempt == 2) throw StoreError(shown_ + ": cannot open the settings store: " + why);
            dev_t dev2{};
            ino_t ino2{};
            if (!fileId(path_, dev2, ino2) || (had && (dev != dev2 || ino != ino2))) continue;
            const std::string aside = moveAside(path_, why);
            Log::error("settings store " + shown_ + " is unusable (" + why + "); moved it to " +
                       printable(aside) + " and started a fresh store");
        }
    } catch (...) {
        close();
        struct stat log;
        if (!hadLog && ::stat((path_ + "-wal").c_str(), &log) == 0 && log.st_size == 0)
            ::unlink((path_ + "-wal").c_str());
        if (!hadIndex) ::unlink((path_ + "-shm").c_str());
        lock_.reset();
        throw;
    }
}

SettingsStore::~SettingsStore() {
    close();
}

void SettingsStore::close() {
    sqlite3_finalize(set_);
    set_ = nullptr;
    sqlite3_close_v2(db_);
    db_ = nullptr;
    values_.clear();
}

bool SettingsStore::tryOpen(std::string& why) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    auto cannot = [&](const std::string& r) {
        return StoreError(shown_ + ": cannot open the settings store: " + r);
    };
    if (sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr) != SQLITE_OK)
        throw cannot(reason(db_));
    // sqlite falls back to read-only silently; every save would then fail.
    if (sqlite3_db_readonly(db_, "main") == 1) throw cannot("the file is read-only");
    sqlite3_busy_timeout(db_, kBusyMs);
    // Closing normally copies the log into the file and deletes it: until the file is known to be
    // good, that would alter the bytes we may have to move aside or leave alone.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // Only damage is a reason to move the file aside; anything else (I/O, someone else's
    // database) throws and leaves the file alone.
    auto step = [&](const char* sql, std::string* first = nullptr) {
        int rc = run(db_, sql, first);
        if (rc == SQLITE_OK) return true;
        if (!isCorrupt(rc)) throw cannot(reason(db_));
        why = reason(db_);
        return false;
    };

    // Everything is looked at before anything is written. sqlite's own objects (the key's index,
    // statistics a player's ANALYZE left) do not count.
    std::string objects;
    if (!step("SELECT count(*) FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
              &objects))
        return false;
    const bool fresh = objects == "0";
    if (!fresh) {
        std::string ours;
        if (!step("SELECT count(*) = 2"
                  " AND sum(name = 'key' COLLATE NOCASE AND upper(type) = 'TEXT' AND pk = 1) = 1"
                  " AND sum(name = 'value' COLLATE NOCASE AND upper(type) = 'INTEGER'"
                  "         AND \"notnull\" = 1 AND pk = 0) = 1"
                  " AND (SELECT count(*) FROM sqlite_master"
                  "      WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\') = 1"
                  " AND (SELECT type FROM sqlite_master WHERE name = 'settings' COLLATE NOCASE)"
                  "     = 'table'"
                  " FROM pragma_table_info('settings')",
                  &ours))
            return false;
        if (ours != "1") {
            std::string names;
            if (!step("SELECT group_concat(type || ' ' || name, ', ') FROM"
                      " (SELECT type, name FROM sqlite_master"
                      "  WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name LIMIT 6)",
                      &names))
                return false;
            throw StoreError(shown_ + ": not a progress store (an SQLite database holding " +
                             printable(names) +
                             "); it was left as it is: give the game another file");
        }
    }

    // Only a file of our shape is checked in full, so someone else's large database is refused
    // without reading it all. The quick check would miss a key index that disagrees with its
    // table, and a write through such an index lands on another key.
    std::string check;
    if (!step("PRAGMA integrity_check", &check)) return false;
    if (check != "ok") {
        why = "integrity check failed: " + printable(check);
        return false;
    }

    // WAL lets a player read with the sqlite3 command while the game runs. synchronous=FULL syncs
    // the log on every commit, so a write survives a crash or power cut once it returns (NORMAL
    // would only survive the process dying).
    std::string mode;
    if (!step("PRAGMA journal_mode=WAL", &mode)) return false;
    if (mode != "wal") Log::info("settings store " + shown_ + ": journal mode " + printable(mode));
    if (!step("PRAGMA synchronous=FULL")) return false;
    if (fresh &&
        !step("CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL)"))
        return false;

    // The one read of the file: a read that failed later could only make a value up.
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, value FROM settings", -1, &s, nullptr);
    if (rc == SQLITE_OK) {
        rc = stepRetrying(s); // only the first step waits for locks; later rows read one snapshot
        for (; rc == SQLITE_ROW; rc = sqlite3_step(s)) {
            const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            values_[std::string(k ? k : "", sqlite3_column_bytes(s, 0))] =
                clampToInt32(sqlite3_column_int64(s, 1));
        }
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) {
        if (!isCorrupt(rc)) throw cannot("reading the values: " + reason(db_));
        why = reason(db_);
        return false;
    }

    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    if (sqlite3_prepare_v3(db_,
                           "INSERT INTO settings(key, value) VALUES(?1, ?2)"
                           " ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                           -1, SQLITE_PREPARE_PERSISTENT, &set_, nullptr) != SQLITE_OK)
        throw cannot(reason(db_));
    return true;
}

std::string SettingsStore::defaultPath() {
    std::string base = userFolder("XDG_DATA_HOME", ".local/share");
    if (base.empty())
        throw StoreError("settings store: no home folder (HOME and XDG_DATA_HOME are unset)");
    return base + "/longhaul/progress.db";
}

std::optional<int32_t> SettingsStore::find(std::string_view key) const {
    // A null view is the empty key, as sqlite would bind it.
    auto it = values_.find(key.data() ? key : std::string_view(""));
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

std::vector<std::pair<std::string, int32_t>> SettingsStore::all() const {
    return {values_.begin(), values_.end()};
}

bool SettingsStore::setMany(const std::vector<Entry>& values) {
    if (values.empty()) return true;
    int rc = run(db_, "BEGIN IMMEDIATE");
    for (size_t i = 0; rc == SQLITE_OK && i < values.size(); ++i) {
        bindKey(set_, values[i].first);
        sqlite3_bind_int64(set_, 2, values[i].second);
        rc = stepRetrying(set_);
        sqlite3_reset(set_);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc == SQLITE_OK) rc = run(db_, "COMMIT");
    if (rc != SQLITE_OK) {
        const std::string why = reason(db_);
        if (!sqlite3_get_autocommit(db_)) run(db_, "ROLLBACK");
        std::string what;
        for (const auto& [key, value] : values)
            what += (what.empty() ? "" : ", ") + inQuotes(key) + " = " + std::to_string(value);
        Log::error("settings store " + shown_ + ": could not save " + what + ": " + why +
                   (values.size() > 1 ? "; none of them was saved" : ""));
        return false;
    }
    for (const auto& [key, value] : values)
        values_.insert_or_assign(std::string(key.data() ? key : std::string_view("")), value);
    return true;
}

} // namespace lh
