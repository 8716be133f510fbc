/*
 * Loads JSON in stages: a regular file is read into memory within a size limit, its text is
 * scanned for bracket depth, and only then is it parsed. readJsonFile chains readTextFile and
 * parseJsonText, and either half also works alone. A failure they detect comes back as false with
 * a message in `error`; that message doesn't name the file, so the caller has to add the path.
 */
#include "platform/scene/JsonFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/Printable.h"
#include "platform/scene/SceneLimits.h"

namespace lh {

namespace {

// The JSON parser keeps its own stack, but copying, walking and printing values recurse: refuse
// deep nesting before any of that. Returns the line of the first bracket past the limit, or 0.
size_t lineTooDeep(std::string_view text) {
    int depth = 0;
    size_t line = 1;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Skips the escaped character, so that \" doesn't end the string. Brackets inside
            // strings aren't counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            else if (c == '\n')
                ++line;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '\n':
            ++line;
            break;
        case '[':
        case '{':
            if (++depth > limits::kJsonDepth) return line;
            break;
        case ']':
        case '}':
            --depth;
            break;
        default:
            break;
        }
    }
    return 0;
}

// Closes the descriptor on every return path of readTextFile; a failed open leaves -1, which is
// not closed.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

} // namespace

bool parseJsonText(std::string_view text, nlohmann::json& out, std::string& error) {
    if (size_t line = lineTooDeep(text)) {
        error = "nested deeper than the limit of " + std::to_string(limits::kJsonDepth) +
                " levels at line " + std::to_string(line);
        return false;
    }
    try {
        out = nlohmann::json::parse(text);
        return true;
    } catch (const nlohmann::json::exception& e) {
        // The library's message starts with its own tag; keep the part that says where and what.
        std::string what = e.what();
        auto p = what.find("parse error");
        if (p == std::string::npos) {
            p = what.find("] ");
            p = p == std::string::npos ? 0 : p + 2;
        }
        error = "syntax error: " + printable(what.substr(p));
        return false;
    }
}

bool readTextFile(const std::string& path, std::string& text, std::string& error) {
    // Non-blocking, so that a pipe without a writer is refused instead of waited on.
    Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    struct stat st {};
    // The checks use the open descriptor, not the path, so they describe the same file that is
    // read below.
    if (f.fd < 0 || ::fstat(f.fd, &st) != 0) {
        error = "cannot read the file";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "not a regular file";
        return false;
    }
    auto tooLarge = [&] {
        error = std::string("larger than the limit of ") + limits::kFileBytesText + " for a file";
        return false;
    };
    if (size_t(st.st_size) > limits::kFileBytes) return tooLarge();
    text.resize(size_t(st.st_size) + 1); // one more, to notice a file that grew
    size_t got = 0;
    while (got < text.size()) {
        ssize_t n = ::read(f.fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = "cannot read the file";
            return false;
        }
        if (n == 0) break;
        got += size_t(n);
        // A 100-byte file gets a 101-byte buffer: the first read fills 100, the next returns 0 and
        // ends the loop. A full buffer means the file grew, so it doubles, but to no more than the
        // limit plus one byte; filling that proves the file too large.
        if (got == text.size()) {
            if (text.size() > limits::kFileBytes) return tooLarge();
            text.resize(std::min(text.size() * 2, limits::kFileBytes + 1));
        }
    }
    text.resize(got);
    return true;
}

bool readJsonFile(const std::string& path, nlohmann::json& out, std::string& error, size_t* bytes) {
    std::string text;
    if (!readTextFile(path, text, error)) return false;
    // Set before parsing, so the size is known even when the text turns out to be bad JSON.
    if (bytes) *bytes = text.size();
    return parseJsonText(text, out, error);
}

const char* jsonKindName(const nlohmann::json& v) {
    using T = nlohmann::json::value_t;
    switch (v.type()) {
    case T::null:
        return "null";
    case T::boolean:
        return "a bool";
    case T::number_integer:
    case T::number_unsigned:
        return "an integer";
    case T::number_float:
        return "a number";
    case T::string:
        return "a string";
    case T::array:
        return "an array";
    case T::object:
        return "an object";
    default:
        return "a value";
    }
}

} // namespace lh
