// The game program on a store it must not use: one line on stderr, exit 2, the file untouched.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "platform/store/SettingsStore.h"
#include "tests/support/GameRun.h"

namespace lh::test {
namespace {

// Reads in binary mode so that the comparison before and after the run covers the exact bytes.
std::string readBytes(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(StoreRunTest, AStoreTheGameMustNotUseEndsTheRunWithOneLine) {
    struct Case {
        const char* name;
        // Makes the file at the path; what it returns lives while the game runs.
        std::function<std::shared_ptr<void>(const std::string&)> make;
        const char* says;
    };
    const Case cases[] = {
        {"in use by another program",
         [](const std::string& p) {
             // Keeps the store open in this process for as long as the returned pointer lives. The
             // write puts real content into the file first.
             auto held = std::make_shared<SettingsStore>(p);
             held->setInt("Coin", 900);
             return std::static_pointer_cast<void>(held);
         },
         "in use by another program"},
        {"someone else's database",
         [](const std::string& p) {
             sqlite3* db = nullptr;
             sqlite3_open(p.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE scores(x); INSERT INTO scores VALUES(1)", nullptr,
                          nullptr, nullptr);
             // Closed before the game starts, so the refusal is due to the foreign table and not
             // to a lock. Nothing has to stay alive, hence the null pointer.
             sqlite3_close(db);
             return std::shared_ptr<void>();
         },
         "not a progress store"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp("lh-store-run");
        const std::string store = tmp / "progress.db";
        // Declared after `tmp`, so it is destroyed first and the store is closed before its
        // directory goes. Dropping this variable would release the store before the game starts.
        auto held = c.make(store);
        // Read after the file is made and before the run, so a later difference can only come from
        // the run.
        const std::string before = readBytes(store);
        GameRun r = runGame(tmp, std::string("--scene 2nd_Scene --assets ") + LONGHAUL_ASSETS_DIR +
                                     " --store " + store + " --seconds 1");
        EXPECT_EQ(r.code, 2);
        // Position 0 means the message starts with the program name and the path.
        EXPECT_EQ(r.err.find("longhaul: " + store + ": "), 0u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(r.dump.is_null()) << "the run went on";
        // Compared with == inside EXPECT_TRUE so that a failure does not print two binary files.
        EXPECT_TRUE(readBytes(store) == before) << "bytes changed";
    }
}

} // namespace
} // namespace lh::test
