/*
 * Works out paths for the player's files: the folder they belong in and an unused name for a
 * damaged one. Both functions only return a string; creating or renaming is left to the caller.
 */
#include "platform/store/UserFolder.h"

#include <cstdlib>
#include <ctime>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lh {

std::string userFolder(const char* variable, const char* underHome) {
    std::string base;
    // XDG says relative values are invalid and must be ignored.
    if (const char* xdg = std::getenv(variable); xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        // An unset or empty HOME falls back to the password database's entry for the real user id.
        if (!home || !*home) {
            const passwd* pw = ::getpwuid(::getuid());
            home = pw ? pw->pw_dir : nullptr;
        }
        if (!home || !*home) return {};
        base = std::string(home) + "/" + underHome;
    }
    // "/data//" becomes "/data", while a lone "/" is kept.
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base;
}

std::string corruptName(const std::string& path, std::string_view sidecar) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    // lstat counts a dangling symlink as taken; stat would report it missing.
    auto taken = [](const std::string& p) {
        struct stat st;
        return ::lstat(p.c_str(), &st) == 0;
    };
    const std::string base = path + ".corrupt-" + stamp;
    std::string target = base;
    for (int n = 2; taken(target) || (!sidecar.empty() && taken(target + std::string(sidecar)));
         ++n)
        target = base + "-" + std::to_string(n);
    return target;
}

} // namespace lh
