#pragma once

#include <string_view>

namespace lh {

// Opens web addresses in the platform's browser, recorded as ("url", "open", address). Only
// https addresses are opened.
struct Url {
    // "https://" followed by a host, with no spaces or control characters.
    static bool isHttps(std::string_view address);
    // False (and one log line) when the address is refused.
    static bool open(std::string_view address);
};

} // namespace lh
