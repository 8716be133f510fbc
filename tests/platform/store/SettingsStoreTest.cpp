/*
 * Tests the settings store on real SQLite files: what it keeps, what it refuses, what it moves
 * aside, and what survives a crash or a failed write. Each test works in its own temporary folder,
 * drives a SettingsStore and then looks at the result from outside, through RawDb, the raw bytes
 * of the file or the lines in Log. An open store holds its path exclusively, so blocks close one
 * store before the next opens; RawDb may read beside it. Whatever would kill or limit the test
 * process runs in a forked child that reports by its exit status.
 */
#include "platform/store/SettingsStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/Log.h"
#include "platform/core/Printable.h"

namespace lh {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeBytes(const fs::path& p, const std::string& bytes) {
    // The temporary stream replaces any old content and is closed at the end of the statement, so
    // the bytes are in the file when the function returns.
    std::ofstream(p, std::ios::binary) << bytes;
}

// A plain sqlite3 connection, as a player with the sqlite3 tool would use.
class RawDb {
  public:
    explicit RawDb(const fs::path& p) {
        EXPECT_EQ(sqlite3_open(p.c_str(), &db_), SQLITE_OK);
        // Waits up to 5000 ms for a lock held by another connection before giving up with a busy
        // error.
        sqlite3_busy_timeout(db_, 5000);
    }
    ~RawDb() { sqlite3_close(db_); }
    void exec(const std::string& sql) {
        char* err = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK)
            << (err ? err : "") << " in " << sql;
        // err stays null when the statement succeeds, and sqlite3_free accepts null.
        sqlite3_free(err);
    }
    // First column of every row, joined by commas.
    std::string query(const std::string& sql) {
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sql;
        std::string out;
        while (sqlite3_step(s) == SQLITE_ROW) {
            // The comma depends on the text so far and not on the row number, so empty values at
            // the front leave no trace: the rows "" and "a" give "a".
            if (!out.empty()) out += ",";
            const unsigned char* t = sqlite3_column_text(s, 0);
            out += t ? reinterpret_cast<const char*>(t) : "NULL";
        }
        sqlite3_finalize(s);
        return out;
    }
    sqlite3* get() { return db_; }

  private:
    sqlite3* db_ = nullptr;
};

// Runs body in a forked child and returns its wait status. The child never returns into the
// test framework.
int inChild(const std::function<int()>& body) {
    pid_t pid = fork();
    // _exit skips exit handlers, static destructors and the flushing of output buffers copied by
    // the fork, all of which belong to the parent.
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// Counts lines, not occurrences: a line that holds the text twice counts once.
size_t errorsMentioning(const std::string& text) {
    return std::count_if(Log::lines().begin(), Log::lines().end(),
                         [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// The files next to path that were moved aside, by name.
std::vector<fs::path> asideFiles(const fs::path& path) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(path.parent_path()))
        if (e.path().filename().string().starts_with(path.filename().string() + ".corrupt-"))
            out.push_back(e.path());
    // The prefix also matches moved sidecars such as "-wal". A name sorts before its own longer
    // forms, so a store file comes ahead of its sidecars, and callers rely on that when they take
    // the first entry.
    std::sort(out.begin(), out.end());
    return out;
}

class SettingsStoreTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = testing::TempDir() + "store-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        path_ = dir_ / "progress.db";
        Log::clear();
    }
    void TearDown() override {
        // Tests may leave read-only folders behind.
        for (const auto& e : fs::recursive_directory_iterator(dir_))
            if (e.is_directory()) fs::permissions(e.path(), fs::perms::owner_all);
        fs::remove_all(dir_);
    }

    fs::path dir_;
    fs::path path_;
};

TEST_F(SettingsStoreTest, FreshStoreIsEmptyWithTheOneTable) {
    SettingsStore store(path_);
    // Asking for an unknown key gives 0 and must not create it, as the two checks after this one
    // show.
    EXPECT_EQ(store.getInt("coins"), 0);
    EXPECT_FALSE(store.hasKey("coins"));
    EXPECT_TRUE(store.all().empty());
    EXPECT_TRUE(Log::lines().empty());

    RawDb raw(path_);
    EXPECT_EQ(raw.query("SELECT name FROM sqlite_master WHERE type = 'table'"), "settings");
    EXPECT_EQ(raw.query("PRAGMA journal_mode"), "wal");
}

TEST_F(SettingsStoreTest, ValuesRoundTripAndAreReadableWithSqlite) {
    // The keys and values sit at the edges: both ends of int32, a stored 0, the empty key, a key
    // outside ASCII, and a three-byte key with a NUL in the middle. That last one needs its length
    // spelled out, because a string built from the bare literal would end at the NUL.
    const std::vector<std::pair<std::string, int32_t>> cases = {
        {"coins", 42}, {"debt", -7}, {"min", kMin},    {"max", kMax},
        {"zero", 0},   {"", 5},      {"Level 3 ✓", 1}, {std::string("a\0b", 3), 9},
    };
    SettingsStore store(path_);
    for (const auto& [k, v] : cases)
        store.setInt(k, v);
    for (const auto& [k, v] : cases) {
        SCOPED_TRACE(k);
        EXPECT_EQ(store.getInt(k), v);
        EXPECT_TRUE(store.hasKey(k)); // even when the value is 0
    }
    EXPECT_EQ(store.getInt(std::string_view()), 5) << "a null view is the empty key";
    EXPECT_FALSE(store.hasKey("COINS")) << "keys are case-sensitive";
    EXPECT_FALSE(store.hasKey("a")) << "the embedded NUL is part of the key";

    // Setting a known key replaces its value. The store still has eight keys, and the table has
    // one row for "coins".
    store.setInt("coins", -1);
    EXPECT_EQ(store.getInt("coins"), -1);
    EXPECT_EQ(store.all().size(), cases.size());
    EXPECT_TRUE(Log::lines().empty());

    RawDb raw(path_);
    // "max" sorts before "min", so the larger number comes first.
    EXPECT_EQ(raw.query("SELECT value FROM settings WHERE key IN ('min', 'max') ORDER BY key"),
              "2147483647,-2147483648");
    EXPECT_EQ(raw.query("SELECT count(*) FROM settings WHERE key = 'coins'"), "1");
}

TEST_F(SettingsStoreTest, ReopenKeepsValuesAndSeesOutsideEdits) {
    {
        SettingsStore store(path_);
        store.setInt("level", 3);
        store.setInt("level", 4);
    }
    // The temporary connection closes at the end of the statement. The row is added while no store
    // is open, and the next open has to pick it up.
    RawDb(path_).exec("INSERT INTO settings VALUES('seeded', 11)");
    SettingsStore store(path_);
    EXPECT_EQ(store.getInt("level"), 4);
    EXPECT_EQ(store.getInt("seeded"), 11);
}

TEST_F(SettingsStoreTest, SetSurvivesSigkillRightAfterItReturns) {
    int status = inChild([&] {
        SettingsStore store(path_);
        store.setInt("unlocked", 7);
        // SIGKILL runs no destructors, so the store is never closed. The value can be found
        // afterwards only if it had reached the files before setInt returned.
        kill(getpid(), SIGKILL);
        return 1;
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    SettingsStore store(path_);
    EXPECT_EQ(store.getInt("unlocked"), 7);
}

// A second program on the store would write from its own copy of the values and undo the
// first's writes: it is refused while the first holds the store, in this process or another.
TEST_F(SettingsStoreTest, ASecondProgramIsRefusedWhileTheFirstHoldsTheStore) {
    // Meant to run in a child, because it expects the parent to be the holder named in the
    // message. It returns 0 when the store is refused as it should be, 2 when it opened, 3 when
    // the message lacks the path, 4 when it lacks the holder's process number, and 5 when it spans
    // several lines.
    auto refused = [&] {
        try {
            SettingsStore second(path_);
        } catch (const StoreError& e) {
            const std::string m = e.what();
            if (m.find(path_.string()) == std::string::npos) return 3;
            if (m.find("in use by another program (process " + std::to_string(getppid()) + ")") ==
                std::string::npos)
                return 4;
            return m.find('\n') == std::string::npos ? 0 : 5;
        }
        return 2;
    };
    {
        SettingsStore first(path_);
        first.setInt("coins", 5);
        const std::string before = readBytes(path_);
        int status = inChild(refused);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_THROW(SettingsStore again(path_), StoreError) << "the same process twice";
        EXPECT_TRUE(readBytes(path_) == before) << "the refused program wrote";
        EXPECT_EQ(first.getInt("coins"), 5);
        EXPECT_TRUE(first.setInt("coins", 6)) << "the first keeps the store";
    }

    // A program killed while it holds the store leaves no lock behind.
    int pipeFd[2];
    // The pipe tells the parent when the child holds the store. The child sends one byte after its
    // write, and the parent's read waits for it, so no sleep is needed.
    ASSERT_EQ(pipe(pipeFd), 0);
    pid_t holder = fork();
    if (holder == 0) {
        try {
            SettingsStore store(path_);
            store.setInt("coins", 7);
            [[maybe_unused]] ssize_t n = write(pipeFd[1], "x", 1);
            // Keeps the store open until the signal arrives.
            pause();
        } catch (...) {
        }
        // Reached when the store could not be opened. Exiting closes the child's end of the pipe,
        // which ends the parent's read.
        _exit(1);
    }
    // The parent must drop its own write end first. Otherwise its read would wait for ever if the
    // child died without sending the byte; now it returns 0 and the assertion fails.
    close(pipeFd[1]);
    char c = 0;
    ASSERT_EQ(read(pipeFd[0], &c, 1), 1) << "the holder did not open the store";
    close(pipeFd[0]);
    EXPECT_THROW(SettingsStore busy(path_), StoreError);
    kill(holder, SIGKILL);
    // Waits until the child is really gone, since its lock is released only when the process ends.
    waitpid(holder, nullptr, 0);
    SettingsStore after(path_);
    EXPECT_EQ(after.getInt("coins"), 7);
}

// A real store file of several pages, cut in half.
std::string truncatedStore(const fs::path& scratch) {
    {
        SettingsStore store(scratch.string());
        // 400 long keys need several pages, so that cutting the file in half loses whole pages.
        // The block closes the store before the bytes are read, because SQLite normally moves the
        // log into the main file when the last connection closes.
        for (int i = 0; i < 400; ++i)
            store.setInt("a fairly long key number " + std::to_string(i), i);
    }
    std::string bytes = readBytes(scratch);
    return bytes.substr(0, bytes.size() / 2);
}

// Well-formed pages that disagree: the table row says "Cain" while the key index still says
// "Coin". A write of "Coin" through that index would land on "Cain".
std::string indexMismatchStore(const fs::path& scratch) {
    // With pages of 512 bytes the table starts at byte 512 and its index at byte 1024. The search
    // begins at 512 to skip the schema on page 1, so it finds the table's copy of the key. "Cain"
    // has the same length as "Coin", so no offset in the page changes and each page still looks
    // valid by itself.
    RawDb(scratch).exec("PRAGMA page_size = 512;"
                        "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                        "INSERT INTO settings VALUES('Coin', 1400)");
    std::string bytes = readBytes(scratch);
    const size_t at = bytes.find("Coin", 512); // page 2 is the table, page 3 its index
    EXPECT_TRUE(at >= 512 && at < 1024) << at;
    if (at < bytes.size()) bytes.replace(at, 4, "Cain");
    return bytes;
}

std::string randomBytes() {
    // The fixed seed gives the same bytes on each run.
    std::mt19937 rng(1234);
    std::string s(8192, '\0');
    for (char& c : s)
        c = static_cast<char>(rng());
    return s;
}

TEST_F(SettingsStoreTest, CorruptFileIsMovedAsideIntactAndReplaced) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"random bytes", randomBytes()},
        {"text file", "coins=5\nlevel=3\n"},
        {"truncated store", truncatedStore(dir_ / "scratch.db")},
        {"key index disagrees with its table", indexMismatchStore(dir_ / "mismatch.db")},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // One folder per case, so the list of moved files holds only those of this case.
        const fs::path sub = dir_ / name;
        fs::create_directory(sub);
        const fs::path path = sub / "progress.db";
        writeBytes(path, bytes);
        // A leftover log belongs to the damaged file. It has to move along with it and must not be
        // applied to the new store.
        writeBytes(path.string() + "-wal", "stale log");
        Log::clear();

        {
            SettingsStore store(path);
            EXPECT_EQ(store.getInt("coins"), 0);
            store.setInt("coins", 1);
            EXPECT_EQ(store.getInt("coins"), 1);
        }
        ASSERT_EQ(Log::lines().size(), 1u);
        EXPECT_EQ(errorsMentioning(path.string() + " is unusable"), 1u) << Log::lines()[0];

        // The store file and its sidecars, under one timestamped name, bytes untouched.
        const auto aside = asideFiles(path);
        ASSERT_FALSE(aside.empty());
        // The list is sorted, so the first entry is the store file itself and its sidecars follow.
        const std::string moved = aside[0].string();
        EXPECT_TRUE(std::regex_match(aside[0].filename().string(),
                                     std::regex(R"(progress\.db\.corrupt-\d{8}-\d{6})")))
            << moved;
        EXPECT_TRUE(readBytes(moved) == bytes) << "bytes changed";
        EXPECT_EQ(readBytes(moved + "-wal"), "stale log");
        // The shared-memory file may have been moved too, but it is not required.
        for (const auto& f : aside)
            EXPECT_TRUE(f == moved || f == moved + "-wal" || f == moved + "-shm") << f;

        // The fresh store is a normal one from now on.
        Log::clear();
        SettingsStore again(path);
        EXPECT_EQ(again.getInt("coins"), 1);
        EXPECT_TRUE(Log::lines().empty());
    }
}

TEST_F(SettingsStoreTest, RepeatedCorruptionKeepsEveryCopy) {
    for (int i = 0; i < 2; ++i) {
        // The second round overwrites the good store that the first one left behind. Both rounds
        // can fall within the same second, and still two separate copies must remain, one with
        // "not a store 0" and one with "not a store 1".
        writeBytes(path_, "not a store " + std::to_string(i));
        SettingsStore store(path_);
    }
    const auto aside = asideFiles(path_);
    ASSERT_EQ(aside.size(), 2u);
    EXPECT_NE(readBytes(aside[0]), readBytes(aside[1]));
}

// Someone else's database is not damage: it is refused and left as it is, byte for byte.
TEST_F(SettingsStoreTest, ExistingDatabaseIsKeptOnlyWhenItIsAProgressStore) {
    static constexpr const char* kStore =
        "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
        "INSERT INTO settings VALUES('coins', 1);";
    struct Case {
        const char* name;
        std::string schema;
        bool kept;
    };
    const Case cases[] = {
        {"empty file", "", true},
        {"database without tables", "PRAGMA user_version = 3", true},
        {"the store", kStore, true},
        {"lower-case types", "CREATE TABLE settings(key text primary key, value integer not null)",
         true},
        {"statistics of ANALYZE", std::string(kStore) + "ANALYZE", true},
        {"other table", "CREATE TABLE scores(x); INSERT INTO scores VALUES(1)", false},
        {"other table in WAL mode",
         "PRAGMA journal_mode=WAL; CREATE TABLE scores(x); INSERT INTO scores VALUES(1)", false},
        {"store and another table", std::string(kStore) + "CREATE TABLE scores(x)", false},
        {"store and a trigger",
         std::string(kStore) + "CREATE TRIGGER t AFTER INSERT ON settings BEGIN SELECT 1; END",
         false},
        {"nullable value", "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER)", false},
        {"other columns", "CREATE TABLE settings(k, v)", false},
        {"extra column",
         "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL, note TEXT)", false},
        {"view",
         "CREATE TABLE t(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
         "CREATE VIEW settings AS SELECT * FROM t",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path sub = dir_ / c.name;
        fs::create_directory(sub);
        const fs::path path = sub / "progress.db";
        // The empty schema stands for a file of zero bytes, so it is written directly and SQLite
        // never touches it.
        if (c.schema.empty())
            writeBytes(path, "");
        else
            RawDb(path).exec(c.schema);
        // Counted before the store is tried, so that the check after a refusal can tell exactly
        // what was added. The {} is the end iterator.
        const auto filesBefore = std::distance(fs::directory_iterator(sub), {});
        const std::string original = readBytes(path);
        Log::clear();

        if (c.kept) {
            {
                SettingsStore store(path);
                // In the cases that already hold coins = 1 this replaces the row, in the others it
                // adds the first one. Either way a single row with 2 must be left.
                store.setInt("coins", 2);
            }
            EXPECT_TRUE(Log::lines().empty());
            EXPECT_EQ(RawDb(path).query("SELECT value FROM settings"), "2");
        } else {
            try {
                SettingsStore store(path);
                ADD_FAILURE() << "opened";
            } catch (const StoreError& e) {
                const std::string m = e.what();
                EXPECT_NE(m.find(path.string() + ": not a progress store"), std::string::npos) << m;
                EXPECT_EQ(m.find('\n'), std::string::npos) << m;
            }
            // This covers the database in WAL mode too: even finding out that it is foreign must
            // not change its main file.
            EXPECT_TRUE(readBytes(path) == original) << "bytes changed";
            EXPECT_TRUE(Log::lines().empty());
            // Nothing new beside it but the game's own lock file.
            EXPECT_EQ(std::distance(fs::directory_iterator(sub), {}), filesBefore + 1);
            EXPECT_TRUE(fs::exists(path.string() + ".lock"));
        }
        EXPECT_TRUE(asideFiles(path).empty());
    }
}

TEST_F(SettingsStoreTest, ValuesOutsideInt32AreClamped) {
    // SQLite stores 64-bit integers and reals, so a file can hold more than int32 can. 2147483648
    // is one above kMax and gives kMax; -2147483649 is one below kMin and gives kMin. Plain
    // truncation would show: 1099511627776 is 2 to the power of 40, whose low 32 bits are all
    // zero, so it would come out as 0.
    const std::vector<std::pair<std::string, int32_t>> cases = {
        {"2147483648", kMax},
        {"-2147483649", kMin},
        {"1099511627776", kMax},
        {"9223372036854775807", kMax},
        {"-9223372036854775808", kMin},
        {"1e300", kMax}, // a real that no integer holds
        {"-1e300", kMin},
    };
    {
        RawDb raw(path_);
        raw.exec("CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL)");
        // The number's text is used twice, as the key and as the value, so each row can be looked
        // up by the number it holds.
        for (const auto& [text, expected] : cases)
            raw.exec("INSERT INTO settings VALUES('" + text + "', " + text + ")");
    }
    SettingsStore store(path_);
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(store.getInt(text), expected) << text;
    // all() has to clamp in the same way as getInt. The keys in the table come from cases, so the
    // search finds an entry for each.
    for (const auto& [key, value] : store.all())
        EXPECT_EQ(value, std::find_if(cases.begin(), cases.end(), [&key = key](auto& c) {
                             return c.first == key;
                         })->second);
}

TEST_F(SettingsStoreTest, UnopenablePathThrowsAndTouchesNothing) {
    // A folder with something in it stands where the store file should be. The second path has a
    // plain file where its parent folder should be, so it can be neither opened nor created.
    const fs::path isDir = dir_ / "is-a-dir";
    fs::create_directories(isDir / "inside");
    const fs::path fileParent = dir_ / "plain-file";
    writeBytes(fileParent, "keep me");
    // A name that would break the message's line, or is not text at all.
    const fs::path oddName = dir_ / "two\nlines \xff";
    fs::create_directories(oddName / "inside");

    for (const fs::path& path : {isDir, fileParent / "progress.db", oddName}) {
        SCOPED_TRACE(path);
        try {
            SettingsStore store(path);
            ADD_FAILURE() << "opened";
        } catch (const StoreError& e) {
            const std::string m = e.what();
            // The message shows the path in its printable form. For the odd name the raw path
            // would bring in a line break and a byte that is not UTF-8, which the next two checks
            // rule out.
            EXPECT_NE(m.find(printable(path.string())), std::string::npos) << m;
            EXPECT_EQ(m.find('\n'), std::string::npos) << m;
            EXPECT_TRUE(isValidUtf8(m)) << m;
        }
    }
    EXPECT_TRUE(fs::is_directory(isDir / "inside"));
    EXPECT_EQ(readBytes(fileParent), "keep me");
    EXPECT_TRUE(asideFiles(isDir).empty());
}

TEST_F(SettingsStoreTest, NoWritePermissionThrowsAndKeepsProgress) {
    if (geteuid() == 0) GTEST_SKIP() << "root ignores file permissions";
    const fs::path locked = dir_ / "locked";
    fs::create_directory(locked);
    {
        // The store is made under normal permissions and closed again, so that there is progress
        // to lose when the cases below take permissions away.
        SettingsStore store((locked / "progress.db").string());
        store.setInt("coins", 9);
    }
    const std::string before = readBytes(locked / "progress.db");
    struct Case {
        const char* name;
        fs::path path;
        fs::perms dirPerms;
        fs::perms filePerms;
    };
    const Case cases[] = {
        {"read-only folder, new file", locked / "new.db",
         fs::perms::owner_read | fs::perms::owner_exec,
         fs::perms::owner_read | fs::perms::owner_write},
        {"read-only folder, existing file", locked / "progress.db",
         fs::perms::owner_read | fs::perms::owner_exec,
         fs::perms::owner_read | fs::perms::owner_write},
        {"read-only file", locked / "progress.db", fs::perms::owner_all, fs::perms::owner_read},
        {"unreadable file", locked / "progress.db", fs::perms::owner_all, fs::perms::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The permissions are set on progress.db in each case, including the first, which tries to
        // open new.db instead.
        fs::permissions(locked / "progress.db", c.filePerms);
        fs::permissions(locked, c.dirPerms);
        EXPECT_THROW(SettingsStore store(c.path), StoreError);
        // Both permissions are restored before the comparison. In the unreadable case readBytes
        // would otherwise give an empty string and report a change that never happened.
        fs::permissions(locked, fs::perms::owner_all);
        fs::permissions(locked / "progress.db", fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_TRUE(readBytes(locked / "progress.db") == before) << "bytes changed";
        EXPECT_TRUE(asideFiles(locked / "progress.db").empty());
    }
}

TEST_F(SettingsStoreTest, FailedSetIsLoggedNotThrown) {
    // Runs in a child because the size limit and the ignored signal last as long as the process,
    // and an ordinary user cannot raise a hard limit again. The exit codes tell which check
    // failed: 2 for an exception, 4 or 5 for a write that claimed success, 6 for wrong values read
    // back, 3 or 7 for a missing log line.
    int status = inChild([&] {
        SettingsStore store(path_);
        store.setInt("kept", 1);
        // Forbid the files from growing: the next commit cannot write its log, like a full disk.
        signal(SIGXFSZ, SIG_IGN);
        rlimit lim{};
        // The limit is the present size of the log, so a commit that has to append to it fails at
        // once. With SIGXFSZ ignored, the write returns an error and does not kill the process.
        lim.rlim_cur = lim.rlim_max = fs::file_size(path_.string() + "-wal");
        setrlimit(RLIMIT_FSIZE, &lim);
        try {
            if (store.setInt("lost", 2)) return 4;
            // One of the two keys exists already. If the batch were applied in part, "kept" would
            // read 5 afterwards and not 1.
            if (store.setMany({{"kept", 5}, {"lost", 3}})) return 5;
        } catch (...) {
            return 2;
        }
        // What is read back is still what is on disk: nothing of either write.
        if (store.getInt("kept") != 1 || store.hasKey("lost") || store.all().size() != 1) return 6;
        if (errorsMentioning("could not save \"lost\" = 2: ") != 1) return 3;
        return errorsMentioning("could not save \"kept\" = 5, \"lost\" = 3: ") == 1 ? 0 : 7;
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // The parent has no size limit. It opens the files the child left and must find the same state
    // as the child did: the first write and nothing of the failed ones.
    SettingsStore store(path_);
    EXPECT_EQ(store.getInt("kept"), 1);
    EXPECT_FALSE(store.hasKey("lost"));
    EXPECT_EQ(RawDb(path_).query("PRAGMA integrity_check"), "ok");
}

// Sets or unsets an environment variable for one scope.
class EnvVar {
  public:
    EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
        // Copied into a string, because the pointer from getenv may no longer be valid once the
        // variable is changed.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~EnvVar() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name must outlive the object. The tests here pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(SettingsStoreTest, DefaultPathFollowsXdgDataHome) {
    struct Case {
        std::optional<std::string> xdg;
        std::string expected;
    };
    const Case cases[] = {
        {"/data/me", "/data/me/longhaul/progress.db"},
        {"/data/me/", "/data/me/longhaul/progress.db"},
        {"", "/home/me/.local/share/longhaul/progress.db"},
        {std::nullopt, "/home/me/.local/share/longhaul/progress.db"},
        {"relative/dir", "/home/me/.local/share/longhaul/progress.db"}, // invalid, ignored
    };
    // Fixes the home folder, so the fallback path does not depend on who runs the test.
    EnvVar home("HOME", "/home/me");
    for (const Case& c : cases) {
        // Lives for one round of the loop and then restores the previous value, so no case sees
        // the setting of the one before. nullopt unsets the variable, which is a different case
        // from setting it to an empty string.
        EnvVar xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(SettingsStore::defaultPath(), c.expected) << c.xdg.value_or("(unset)");
    }
}

TEST_F(SettingsStoreTest, DefaultPathFoldersAreCreatedPrivate) {
    // Neither "data" nor the folder below it exists yet, so opening the store has to create both.
    EnvVar xdg("XDG_DATA_HOME", (dir_ / "data").string());
    {
        SettingsStore store(SettingsStore::defaultPath());
        store.setInt("coins", 3);
    }
    EXPECT_TRUE(fs::is_regular_file(dir_ / "data/longhaul/progress.db"));
    struct stat st;
    ASSERT_EQ(stat((dir_ / "data/longhaul").c_str(), &st), 0);
    // st_mode also holds the file type, and the mask leaves just the permission bits. 0700 means
    // that only the owner can list or enter the folder.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

} // namespace
} // namespace lh
