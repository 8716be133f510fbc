/*
 * Runs the game binary as a child process and brings its exit code, stderr and JSON dump back as
 * values, with lookups into the dump by object path. The files of a run go into the caller's
 * folder, so a second run there overwrites the first.
 */
#include "tests/support/GameRun.h"

#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace lh::test {

namespace fs = std::filesystem;
using nlohmann::json;

TempDir::TempDir(const std::string& prefix) {
    // mkdtemp writes the final name over the six X's, so it needs a string it can change.
    std::string t = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    path_ = mkdtemp(t.data());
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

GameRun runGame(const TempDir& dir, const std::string& args) {
    std::string out = dir / "out.json";
    // A dump left by an earlier run in this folder would otherwise pass for this one's.
    fs::remove(out);
    std::string cmd = std::string(LONGHAUL_BINARY) + " --headless " + args + " --dump " + out +
                      " 2>" + (dir / "err.txt");
    int status = std::system(cmd.c_str());
    GameRun r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(dir / "err.txt");
    r.err.assign(std::istreambuf_iterator<char>(err), {});
    if (fs::exists(out)) r.dump = json::parse(std::ifstream(out));
    return r;
}

const json* dumpedObject(const json& dump, const std::string& path) {
    for (auto& o : dump["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}

json dumpedField(const json& dump, const std::string& path, const std::string& type,
                 const std::string& field) {
    const json* o = dumpedObject(dump, path);
    if (!o) return nullptr;
    for (auto& c : (*o)["components"])
        if (c["type"] == type) return c["fields"][field];
    return nullptr;
}

bool dumpedShown(const json& dump, const std::string& path) {
    const json* o = dumpedObject(dump, path);
    return o && (*o)["activeInHierarchy"].get<bool>();
}

} // namespace lh::test

#include "platform/store/Settings.h"
#include "platform/store/SettingsStore.h"

namespace lh::test {

ScopedStore::ScopedStore() : store_(std::make_shared<SettingsStore>(dir_ / "progress.db")) {
    Settings::use(store_);
}

ScopedStore::~ScopedStore() {
    // Uninstalled before the members go: first store_, then the folder that holds its file.
    Settings::use(nullptr);
}

} // namespace lh::test
