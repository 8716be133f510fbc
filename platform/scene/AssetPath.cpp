/*
 * Checks names and paths from asset files: one function judges the text of a name alone, the other
 * asks the file system where a path really leads.
 */
#include "platform/scene/AssetPath.h"

#include <filesystem>
#include <sys/stat.h>

namespace lh {

namespace fs = std::filesystem;

std::string assetNameProblem(std::string_view name) {
    if (name.empty()) return "an empty name";
    if (name.size() > 200) return "a name longer than 200 characters";
    for (char c : name) {
        if (c == '/' || c == '\\') return "a name cannot contain a folder part";
        // Where char is signed, the bytes of a UTF-8 letter are negative; without the cast they
        // would count as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return "a name cannot contain a control character";
    }
    if (name.front() == '.') return "a name cannot start with \".\"";
    return {};
}

bool staysInside(const std::string& folder, const std::string& file) {
    // A plain file named without a folder part is inside whatever the folder is: one lstat
    // spares resolving both paths for every template.
    struct stat st {};
    if (file.size() > folder.size() + 1 && file.compare(0, folder.size(), folder) == 0 &&
        file[folder.size()] == '/' && file.find('/', folder.size() + 1) == std::string::npos &&
        ::lstat(file.c_str(), &st) == 0 && !S_ISLNK(st.st_mode))
        return true;
    std::error_code ec;
    fs::path f = fs::weakly_canonical(file, ec);
    if (ec) return false;
    fs::path d = fs::weakly_canonical(folder, ec);
    if (ec) return false;
    // Compares whole path components: /a/bc/x is not inside /a/b, as "bc" differs from "b". The
    // folder itself does not count as inside.
    auto [di, fi] = std::mismatch(d.begin(), d.end(), f.begin(), f.end());
    return di == d.end() && fi != f.end();
}

} // namespace lh
