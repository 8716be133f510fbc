// The game program killed at random points of a run of level completions and truck purchases.
// Every kill must leave whole steps on disk: coins spent only with the truck owned, coins paid
// only with the next level open.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "game_flow/ProgressKeys.h"
#include "tests/support/GameRun.h"

extern char** environ;

namespace lh::test {
namespace {

using Clock = std::chrono::steady_clock;

// The script completes levels 1 to 3, buys trucks 2 and 3, then completes levels 4 and 5.
constexpr int kSeedCoins = 1400;
constexpr int kReward = 200;
constexpr int kTruck2Price = 500;
constexpr int kTruck3Price = 1500;
constexpr int kCommitsAtMost = 20; // each step is one commit or two; kills aim at all of them

// Kills per run of the suite; LONGHAUL_KILL_RUNS raises it for a long run.
int killRuns() {
    const char* v = std::getenv("LONGHAUL_KILL_RUNS");
    return v && std::atoi(v) > 0 ? std::atoi(v) : 150;
}

std::map<std::string, long long> readStore(const std::string& path, std::string& integrity) {
    sqlite3* db = nullptr;
    std::map<std::string, long long> out;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr);
    if (sqlite3_step(s) == SQLITE_ROW)
        integrity = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        out[reinterpret_cast<const char*>(sqlite3_column_text(s, 0))] = sqlite3_column_int64(s, 1);
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
}

void seedStore(const std::string& path) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const std::string sql = "PRAGMA journal_mode=WAL;"
                            "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                            "INSERT INTO settings VALUES('Coin', " +
                            std::to_string(kSeedCoins) + ");";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db); // the last close folds the log into the file and removes it
}

off_t sizeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

struct Outcome {
    bool killed = false;
    int exitCode = -1;
};

// Starts the game on the store and kills it once its log file has grown `growths` times (a commit
// each, give or take one the polling merged), `spinUs` microseconds later; growths 0 kills it
// after `spinUs` from the start instead.
Outcome runAndKill(const std::string& store, int growths, int spinUs) {
    const std::string script = LONGHAUL_SCRIPTS_DIR "/complete_and_buy.json";
    std::vector<std::string> args = {LONGHAUL_BINARY, "--headless",
                                     "--scene",       "3rd_Scene",
                                     "--level",       "1",
                                     "--mode",        "1",
                                     "--store",       store,
                                     "--script",      script,
                                     "--assets",      LONGHAUL_ASSETS_DIR};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    EXPECT_EQ(rc, 0);
    if (rc != 0) return {};

    const std::string wal = store + "-wal";
    const auto start = Clock::now();
    off_t last = 0;
    int seen = 0;
    Outcome out;
    int status = 0;
    for (;;) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return out;
        }
        bool due = false;
        if (growths == 0) {
            due = Clock::now() - start >= std::chrono::microseconds(spinUs);
        } else if (off_t now = sizeOf(wal); now > last) {
            last = now;
            due = ++seen == growths;
            if (due) {
                const auto until = Clock::now() + std::chrono::microseconds(spinUs);
                while (Clock::now() < until) {
                }
            }
        }
        if (due) break;
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    out.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (!out.killed) out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

TEST(ProgressKillTest, AKillNeverLeavesAStepHalfSaved) {
    const int runs = killRuns();
    const unsigned seed = std::random_device{}();
    std::mt19937 rng(seed);
    SCOPED_TRACE("random seed " + std::to_string(seed));
    int killed = 0, finished = 0, midway = 0;
    for (int run = 0; run < runs; ++run) {
        TempDir dir("lh-kill");
        const std::string store = dir / "progress.db";
        seedStore(store);
        // One run in five is killed at a random time, startup included; the rest just after a
        // random commit.
        const bool byTime = rng() % 5 == 0;
        const int growths = byTime ? 0 : 1 + int(rng() % kCommitsAtMost);
        const int spinUs = byTime ? int(rng() % 60000) : int(rng() % 300);
        const Outcome o = runAndKill(store, growths, spinUs);

        std::string integrity;
        auto v = readStore(store, integrity);
        SCOPED_TRACE(
            "run " + std::to_string(run) + ", killed after " +
            (byTime ? std::to_string(spinUs) + " us" : "growth " + std::to_string(growths)));
        ASSERT_EQ(integrity, "ok");
        for (const auto& [key, value] : v)
            EXPECT_TRUE(std::any_of(std::begin(progress::kAll), std::end(progress::kAll),
                                    [&key = key](const StoreKey* k) { return k->name == key; }))
                << "undeclared key " << key;
        const long long owned = kTruck2Price * v["Truck1"] + kTruck3Price * v["Truck2"];
        const long long completions = v["levels"] >= 2 ? v["levels"] - 1 : 0;
        const long long paid = v["Coin"] + owned - kSeedCoins;
        ASSERT_EQ(paid, kReward * completions)
            << "coins " << v["Coin"] << ", trucks " << v["Truck1"] << v["Truck2"] << ", levels "
            << v["levels"]
            << (paid > kReward * completions ? ": a reward without its level"
                                             : ": coins spent without a truck");
        if (o.killed) {
            ++killed;
            midway += completions > 0 && completions < 5;
        } else {
            ++finished;
            ASSERT_EQ(o.exitCode, 0);
            EXPECT_EQ(v["Coin"], kSeedCoins + 5 * kReward - kTruck2Price - kTruck3Price);
            EXPECT_EQ(v["levels"], 6);
        }
    }
    std::cout << runs << " runs: " << killed << " killed (" << midway << " midway), " << finished
              << " finished\n";
    EXPECT_GT(midway, 0) << "no kill landed among the commits";
}

} // namespace
} // namespace lh::test
