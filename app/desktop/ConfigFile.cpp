/*
 * Turns a path into a checked JSON object, or into a short reason why not. The reason from
 * readConfigFile is what a caller hands to refuseBadFile, which moves the file through keepAside
 * and builds the message. Writing is separate: writeConfigFile makes the folders first, then
 * leaves the replacement to the atomic writer.
 */
#include "app/desktop/ConfigFile.h"

#include "app/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/Printable.h"
#include "platform/scene/JsonFile.h"
#include "platform/store/UserFolder.h"

namespace lh {

namespace {

// Closes the descriptor on each return path of readConfigFile; a failed open leaves -1, which is
// not closed.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

} // namespace

std::string configDir() {
    std::string base = userFolder("XDG_CONFIG_HOME", ".config");
    return base.empty() ? base : base + "/longhaul";
}

ConfigRead readConfigFile(const std::string& path) {
    ConfigRead r;
    auto bad = [&](std::string why) {
        r.status = ConfigRead::Status::Bad;
        r.problem = std::move(why);
        return r;
    };
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        // Only ENOENT counts as Missing; another failure, such as a folder without search
        // permission, is Bad.
        if (errno == ENOENT) return r;
        return bad(std::string("cannot be read: ") + std::strerror(errno));
    }
    // A link could point the game at any file of the user's; only a plain file is read.
    if (S_ISLNK(st.st_mode)) return bad("a symbolic link, not a file");
    if (S_ISDIR(st.st_mode)) return bad("a folder, not a file");
    if (!S_ISREG(st.st_mode)) return bad("not a regular file");
    // Non-blocking and without following links, in case the file changed since it was looked at.
    Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW)};
    // Type and size are taken again from the open descriptor, so they describe the file being read
    // and not what the path named earlier.
    if (f.fd < 0 || ::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return bad("cannot be read as a file");
    const std::string tooLarge = "larger than the limit of 64 KiB";
    if (size_t(st.st_size) > kConfigFileBytes) return bad(tooLarge);
    // One byte over the limit tells a full file from an oversized one: 65536 bytes pass, while a
    // file that grew after fstat fills all 65537 and is refused instead of being parsed cut short.
    std::string text(kConfigFileBytes + 1, '\0');
    size_t got = 0;
    while (got < text.size()) {
        ssize_t n = ::read(f.fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return bad(std::string("cannot be read: ") + std::strerror(errno));
        if (n == 0) break;
        got += size_t(n);
    }
    if (got > kConfigFileBytes) return bad(tooLarge);
    text.resize(got);
    std::string error;
    if (!parseJsonText(text, r.value, error)) return bad("not JSON (" + error + ")");
    if (!r.value.is_object())
        return bad(std::string("expected an object, got ") + jsonKindName(r.value));
    r.status = ConfigRead::Status::Ok;
    return r;
}

std::string keepAside(const std::string& path, std::string& error) {
    const std::string target = corruptName(path);
    if (std::rename(path.c_str(), target.c_str()) != 0) {
        error = std::strerror(errno);
        return {};
    }
    return target;
}

bool writeConfigFile(const std::string& path, const std::string& text, std::string& error) {
    namespace fs = std::filesystem;
    fs::path cur;
    // mkdir makes one level at a time, so the path is built up: for /a/b/c.json it tries /, /a and
    // /a/b, and EEXIST means go on.
    for (const auto& part : fs::path(path).parent_path()) {
        cur /= part;
        if (::mkdir(cur.c_str(), 0700) != 0 && errno != EEXIST) {
            error =
                "cannot create the folder " + printable(cur.string()) + ": " + std::strerror(errno);
            return false;
        }
    }
    return writeFileAtomically(path, text, 0600, error);
}

std::string refuseBadFile(const std::string& path, const std::string& problem,
                          const std::string& instead) {
    std::string line = printable(path) + ": " + problem + ": " + instead;
    std::string error;
    std::string kept = keepAside(path, error);
    if (!kept.empty())
        line += " (the file is kept as " +
                printable(std::filesystem::path(kept).filename().string()) + ")";
    else
        line += " (the file could not be moved aside: " + error + ")";
    return line;
}

} // namespace lh
