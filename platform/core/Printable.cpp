/*
 * Decodes UTF-8 one sequence at a time to escape or validate text. sequenceLength() decides how
 * far each loop moves, and its 0 marks a bad byte, which printable() escapes and isValidUtf8()
 * rejects.
 */
#include "platform/core/Printable.h"

#include <cstdio>

namespace lh {

namespace {

// Length of the valid UTF-8 sequence starting at text[i], or 0 when it is not one.
size_t sequenceLength(std::string_view text, size_t i) {
    // Plain char may be signed, which would make bytes from 0x80 up negative and break the
    // comparisons.
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char c = byte(i);
    if (c < 0x80) return 1;
    size_t n;
    unsigned min;
    unsigned cp;
    if ((c & 0xE0) == 0xC0) {
        n = 2, min = 0x80, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3, min = 0x800, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4, min = 0x10000, cp = c & 0x07;
    } else {
        return 0;
    }
    // Checked before the continuation bytes are read, so a sequence cut off by the end is refused.
    if (i + n > text.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // The bytes C0 80 decode to 0, below the two-byte minimum 0x80, so this overlong form is
    // refused.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

void hex(std::string& out, unsigned char c) {
    char buf[5];
    std::snprintf(buf, sizeof buf, "\\x%02X", c);
    out += buf;
}

} // namespace

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        size_t n = sequenceLength(text, i);
        if (n == 0) {
            hex(out, c);
            // Only one byte is skipped, so a valid character right after a bad byte survives.
            ++i;
        } else if (n == 1 && (c < 0x20 || c == 0x7F)) {
            if (c == '\n')
                out += "\\n";
            else if (c == '\t')
                out += "\\t";
            else if (c == '\r')
                out += "\\r";
            else
                hex(out, c);
            ++i;
        } else if (n == 1 && c == '\\') {
            // Doubling the backslash keeps a literal backslash and n distinct from an escaped
            // newline.
            out += "\\\\";
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string inQuotes(std::string_view text) {
    return "\"" + printable(text) + "\"";
}

bool isValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        size_t n = sequenceLength(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

} // namespace lh
