#pragma once

#include <string>
#include <string_view>

namespace lh {

// Text from outside (a file name, a key, an address) made safe for a one-line message or a JSON
// dump: control characters become \n, \t or \xNN, and bytes that are not valid UTF-8 become
// \xNN, so the result is always valid UTF-8 on one line.
std::string printable(std::string_view text);

// printable(text) in double quotes, as messages name a file, key or value.
std::string inQuotes(std::string_view text);

// Whether `text` is valid UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool isValidUtf8(std::string_view text);

} // namespace lh
