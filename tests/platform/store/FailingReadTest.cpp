// A disk that fails reads, as a full or failing one does. The store must neither make a value up
// (a failed read taken as 0) nor write such a value back.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

namespace lh {
namespace {

namespace fs = std::filesystem;

// The default VFS wrapped: while `failing` is set, every read of a file and every shared lock (a
// read transaction takes one) fails with an I/O error; writes are counted.
class FailingVfs {
  public:
    // Both are static because the file methods below are lambdas without captures and have no
    // FailingVfs object to ask.
    static inline bool failing = false;
    static inline int writes = 0;

    // Registers a copy of the default VFS with its own name and xOpen. The second argument of the
    // registration makes it the default, so any connection opened by plain path goes through it,
    // the store's as well as the one in stored(). SQLite keeps the pointer to vfs_, so this object
    // must outlive those connections; that is also why it cannot be copied.
    FailingVfs() {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "failing-reads";
        // SQLite allocates szOsFile bytes for each file it opens. The block has to hold a File
        // and, right behind it, the real VFS's own file object.
        vfs_.szOsFile = int(sizeof(File)) + real_->szOsFile;
        // SQLite hands open() the wrapper, so the real VFS travels along in pAppData.
        vfs_.pAppData = real_;
        vfs_.xOpen = &open;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FailingVfs() {
        sqlite3_vfs_unregister(&vfs_);
        // The flag is static and would otherwise still be set for the next test.
        failing = false;
    }
    FailingVfs(const FailingVfs&) = delete;
    FailingVfs& operator=(const FailingVfs&) = delete;

  private:
    // SQLite only knows the sqlite3_file at the start of the block. base must stay the first
    // member, or the casts between the two pointer types would point to the wrong place.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    // Opens the real file in the space behind File, then gives SQLite a method table that forwards
    // each call to it. Only reads and shared locks can be made to fail.
    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
        auto* realVfs = static_cast<sqlite3_vfs*>(vfs->pAppData);
        File* file = reinterpret_cast<File*>(f);
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        int rc = realVfs->xOpen(realVfs, name, file->real, flags, outFlags);
        // SQLite keeps using the table after open() has returned, so it cannot be a local. One
        // table serves all open files, since each lambda finds the real file through its argument.
        static sqlite3_io_methods methods;
        if (file->real->pMethods) {
            // Starting from a copy keeps the version number of the real table, which tells SQLite
            // which of the later methods exist.
            methods = *file->real->pMethods;
            methods.xClose = [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); };
            methods.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
                return failing ? SQLITE_IOERR_READ : real(f)->pMethods->xRead(real(f), p, n, at);
            };
            // Counted before the call is passed on, so a write that fails counts too. Writes go
            // through even while failing is set: a store that tried to write would be noticed, not
            // stopped.
            methods.xWrite = [](sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
                ++writes;
                return real(f)->pMethods->xWrite(real(f), p, n, at);
            };
            methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) {
                return real(f)->pMethods->xTruncate(real(f), n);
            };
            methods.xSync = [](sqlite3_file* f, int fl) {
                return real(f)->pMethods->xSync(real(f), fl);
            };
            methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) {
                return real(f)->pMethods->xFileSize(real(f), n);
            };
            methods.xLock = [](sqlite3_file* f, int level) {
                return failing && level == SQLITE_LOCK_SHARED
                           ? SQLITE_IOERR_LOCK
                           : real(f)->pMethods->xLock(real(f), level);
            };
            methods.xUnlock = [](sqlite3_file* f, int level) {
                return real(f)->pMethods->xUnlock(real(f), level);
            };
            methods.xCheckReservedLock = [](sqlite3_file* f, int* out) {
                return real(f)->pMethods->xCheckReservedLock(real(f), out);
            };
            methods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
                return real(f)->pMethods->xFileControl(real(f), op, arg);
            };
            methods.xSectorSize = [](sqlite3_file* f) {
                return real(f)->pMethods->xSectorSize(real(f));
            };
            methods.xDeviceCharacteristics = [](sqlite3_file* f) {
                return real(f)->pMethods->xDeviceCharacteristics(real(f));
            };
            methods.xShmMap = [](sqlite3_file* f, int region, int size, int extend,
                                 void volatile** p) {
                return real(f)->pMethods->xShmMap(real(f), region, size, extend, p);
            };
            // In WAL mode a reader takes its shared lock here and not through xLock. Without this
            // check a read served from pages already in memory could still succeed.
            methods.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
                return failing && (flags & SQLITE_SHM_SHARED)
                           ? SQLITE_IOERR_SHMLOCK
                           : real(f)->pMethods->xShmLock(real(f), offset, n, flags);
            };
            methods.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
            methods.xShmUnmap = [](sqlite3_file* f, int del) {
                return real(f)->pMethods->xShmUnmap(real(f), del);
            };
            methods.xFetch = [](sqlite3_file* f, sqlite3_int64 at, int n, void** p) {
                return real(f)->pMethods->xFetch(real(f), at, n, p);
            };
            methods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 at, void* p) {
                return real(f)->pMethods->xUnfetch(real(f), at, p);
            };
            f->pMethods = &methods;
        } else {
            // SQLite calls xClose on a file whose pMethods is set, even if the open failed.
            // Passing the null on tells it that there is nothing to close.
            f->pMethods = nullptr;
        }
        return rc;
    }

    sqlite3_vfs* real_;
    sqlite3_vfs vfs_;
};

std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class FailingReadTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = testing::TempDir() + "failing-read-XXXXXX";
        // mkdtemp replaces the X characters inside tmpl itself, so the folder's name is known only
        // after this call.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        path_ = (dir_ / "progress.db").string();
        {
            // The block closes the store before a test installs its VFS. The two values are
            // therefore written through the ordinary one and are on disk when reads start to fail.
            SettingsStore seed(path_);
            seed.setMany({{"Coin", 5000}, {"levels", 4}});
        }
        Log::clear();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // What a plain sqlite3 connection finds in the file; "absent" when it cannot read it.
    std::string stored(const char* key) {
        sqlite3* db = nullptr;
        sqlite3_open(path_.c_str(), &db);
        sqlite3_stmt* s = nullptr;
        // step holds the result of the prepare first and that of the step later. On a failing disk
        // the prepare already fails, because it has to read the schema; s then stays null, the
        // step is skipped and the answer is "absent".
        int step =
            sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &s, nullptr);
        sqlite3_bind_text(s, 1, key, -1, SQLITE_STATIC);
        if (step == SQLITE_OK) step = sqlite3_step(s);
        std::string out = step == SQLITE_ROW
                              ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0))
                              : "absent";
        sqlite3_finalize(s);
        sqlite3_close(db);
        return out;
    }

    fs::path dir_;
    std::string path_;
};

// The game's completion step: read the balance, add the reward, write it back.
TEST_F(FailingReadTest, AReadThatWouldFailServesTheValueFromOpenAndWritesItBackWhole) {
    // Declared before the store, so it is destroyed after it and is still registered when the
    // store closes its files.
    FailingVfs vfs;
    SettingsStore store(path_);
    // Set only after the store has opened. From here on the right answers can come only from what
    // the store read at open.
    FailingVfs::failing = true;
    FailingVfs::writes = 0;
    const int32_t coins = store.getInt("Coin");
    EXPECT_EQ(coins, 5000);
    EXPECT_EQ(store.getInt("levels"), 4);
    EXPECT_TRUE(store.hasKey("Coin"));
    EXPECT_EQ(store.all().size(), 2u);
    EXPECT_EQ(FailingVfs::writes, 0) << "reading wrote";
    EXPECT_EQ(stored("Coin"), "absent") << "the failure is real for any other reader";
    FailingVfs::failing = false;

    // 5000 + 200 = 5200 goes to disk now that reads work again. A balance taken as 0 would have
    // left 200 here.
    EXPECT_TRUE(store.setInt("Coin", coins + 200));
    EXPECT_TRUE(Log::lines().empty()) << Log::lines().front();
    EXPECT_EQ(stored("Coin"), "5200");
    EXPECT_EQ(stored("levels"), "4");
}

// The one read, at open, fails loudly and changes nothing; the store is fine once reads work.
TEST_F(FailingReadTest, AFailedReadAtOpenThrowsAndWritesNothing) {
    const std::string before = readBytes(path_);
    {
        // The block limits the broken disk to the attempt to open. Its end unregisters the VFS and
        // clears the flag, so the checks after it read the file normally.
        FailingVfs vfs;
        FailingVfs::failing = true;
        FailingVfs::writes = 0;
        try {
            SettingsStore store(path_);
            ADD_FAILURE() << "opened on a disk that cannot be read";
        } catch (const StoreError& e) {
            EXPECT_NE(std::string(e.what()).find(path_), std::string::npos) << e.what();
        }
        EXPECT_EQ(FailingVfs::writes, 0);
    }
    // Compared inside EXPECT_TRUE so that a mismatch does not print the whole database.
    EXPECT_TRUE(readBytes(path_) == before) << "bytes changed";
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().string().find(".corrupt-"), std::string::npos)
            << "a read error is not damage: " << e.path();
    SettingsStore store(path_);
    EXPECT_EQ(store.getInt("Coin"), 5000);
}

} // namespace
} // namespace lh
