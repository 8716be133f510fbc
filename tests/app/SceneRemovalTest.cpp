/*
 * Takes a scene file apart one piece at a time and checks that the game program survives each
 * loss. collect() walks the object tree and produces one edit per object and per component,
 * variantsOf() applies each edit to a fresh copy of the scene, and runEveryRemoval() writes the
 * copies to disk and runs the game on them, several processes at once. Results are gathered as the
 * processes end, in whatever order that is, and the bad ones are reported together.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/GameRun.h"

// Handed to the spawned games so that they inherit this process's environment, including settings
// such as sanitizer options.
extern char** environ;

namespace lh::test {
namespace {

using nlohmann::json;

// One scene with one object or one component taken out.
struct Variant {
    // Used only to name the variant in a failure message.
    std::string what; // "object Canvas/Play" or "component 2 of Canvas/Play"
    json scene;
};

using Edit = std::function<void(json&)>;

// Calls `add` with an edit for each object of `objects` (at index path `at` in the scene) and
// for each of its components, depth first.
void collect(const json& objects, const std::string& parentPath, std::vector<size_t>& at,
             const std::function<void(const std::string&, Edit)>& add) {
    for (size_t i = 0; i < objects.size(); ++i) {
        const json& o = objects[i];
        std::string path = (parentPath.empty() ? "" : parentPath + "/") + o.value("name", "?");
        // The list holding this object, found again in each variant's own copy of the scene.
        auto list = [at](json& scene) -> json& {
            // A pointer, since a reference could not be moved on from level to level. With `at` =
            // {2, 0} it ends at objects[2].children[0].children. The lambda holds its own copy of
            // `at`, because the walk goes on changing the original after the edit is made.
            json* l = &scene["objects"];
            for (size_t k : at)
                l = &(*l)[k]["children"];
            return *l;
        };
        // Erasing an object takes its whole subtree with it; the children get variants of their
        // own further down.
        add("object " + path, [list, i](json& s) { list(s).erase(i); });
        if (o.contains("components"))
            for (size_t c = 0; c < o["components"].size(); ++c)
                add("component " + o["components"][c].value("type", "?") + " of " + path,
                    [list, i, c](json& s) { list(s)[i]["components"].erase(c); });
        if (o.contains("children")) {
            // Pushed for the descent and popped after it, so `at` always names the list being
            // looped over.
            at.push_back(i);
            collect(o["children"], path, at, add);
            at.pop_back();
        }
    }
}

std::vector<Variant> variantsOf(const std::string& sceneFile) {
    json scene = json::parse(std::ifstream(sceneFile));
    std::vector<Variant> out;
    std::vector<size_t> at;
    // The walk reads the unedited scene while each edit changes only its own copy, so the indexes
    // stored in the edits stay valid.
    collect(scene["objects"], "", at, [&](const std::string& what, Edit edit) {
        json copy = scene;
        edit(copy);
        out.push_back({what, std::move(copy)});
    });
    return out;
}

// A running game program; its stderr goes to a file.
struct Child {
    // Stays -1 if the process could not be started.
    pid_t pid = -1;
    // Index into the list of variants, filled in by the caller after the spawn.
    size_t variant = 0;
    std::string err;
};

// args[0] must be the path of the program, since posix_spawn does not search PATH. Returns at
// once, and the caller has to collect the process with waitpid.
Child spawnGame(const std::vector<std::string>& args, const std::string& errFile) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    // A file needs no reader while the game runs; a pipe that nobody emptied could fill up and
    // block it.
    posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    // The argument list must end in a null pointer. The others point into the strings of `args`,
    // which outlive the call.
    argv.push_back(nullptr);
    Child c;
    c.err = errFile;
    if (posix_spawn(&c.pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) c.pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return c;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Whatever part of a scene is missing, the program ends normally: 0, 1 (an autoplay run that did
// not deliver) or 2 (the scene refused with a message), never by a signal or a sanitizer report.
void runEveryRemoval(const std::string& scene, const std::vector<std::string>& extra) {
    std::vector<Variant> variants =
        variantsOf(std::string(LONGHAUL_ASSETS_DIR) + "/scenes/" + scene + ".json");
    // Guards against a scene that yields few or no variants, with which the loops below would pass
    // without testing much.
    ASSERT_GT(variants.size(), 50u);
    TempDir dir("lh-removal");
    for (size_t i = 0; i < variants.size(); ++i)
        std::ofstream(dir / (std::to_string(i) + ".json")) << variants[i].scene.dump(1);

    // Half the hardware threads, held between 2 and 6: 8 threads give 4, 32 give 6.
    // hardware_concurrency() may return 0 when the number is unknown, and the lower bound then
    // gives 2.
    const size_t parallel = std::max(2u, std::min(6u, std::thread::hardware_concurrency() / 2));
    std::vector<Child> running;
    size_t next = 0;
    std::vector<std::string> faults;
    auto finish = [&](const Child& c, int status) {
        std::string err = readAll(c.err);
        // The exit status is not enough: the undefined behaviour sanitizer by default prints
        // "runtime error:" and lets the program continue, so it could still exit with 0.
        bool sanitizer = err.find("Sanitizer") != std::string::npos ||
                         err.find("runtime error:") != std::string::npos;
        // The exit status has a meaning only if the process exited by itself, so WIFEXITED is
        // asked first.
        bool normal = WIFEXITED(status) && WEXITSTATUS(status) <= 2;
        if (!normal || sanitizer) {
            std::string how = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                                  : "exit " + std::to_string(WEXITSTATUS(status));
            faults.push_back(variants[c.variant].what + ": " + how + ": " + err.substr(0, 600));
        }
    };
    while (next < variants.size() || !running.empty()) {
        while (next < variants.size() && running.size() < parallel) {
            std::string n = std::to_string(next);
            // Every variant gets its own store, because games running side by side on one store
            // would be refused as in use.
            std::vector<std::string> args = {LONGHAUL_BINARY,     "--headless", "--scene",
                                             dir / (n + ".json"), "--store",    dir / (n + ".db")};
            args.insert(args.end(), extra.begin(), extra.end());
            Child c = spawnGame(args, dir / (n + ".err"));
            ASSERT_GT(c.pid, 0) << "cannot start " << LONGHAUL_BINARY;
            c.variant = next++;
            running.push_back(c);
        }
        int status = 0;
        // Waits for whichever child ends first, so a slow variant does not hold up the free
        // places. The pid then leads back to the entry in `running`.
        pid_t done = waitpid(-1, &status, 0);
        if (done < 0) break;
        for (size_t k = 0; k < running.size(); ++k)
            if (running[k].pid == done) {
                finish(running[k], status);
                running.erase(running.begin() + long(k));
                // The erase has shifted the entries behind k, so the loop must not go on.
                break;
            }
    }
    for (auto& f : faults)
        ADD_FAILURE() << scene << " without its " << f;
}

TEST(SceneRemoval, TheMenuRunsOrRefusesWithoutAnyOneOfItsObjectsOrComponents) {
    runEveryRemoval("2nd_Scene", {"--seconds", "3"});
}

TEST(SceneRemoval, TheGameplaySceneRunsOrRefusesWithoutAnyOneOfItsObjectsOrComponents) {
    // With --autoplay the game also plays the level, which reaches code that an idle scene would
    // not.
    runEveryRemoval("3rd_Scene", {"--seconds", "3", "--autoplay"});
}

} // namespace
} // namespace lh::test
