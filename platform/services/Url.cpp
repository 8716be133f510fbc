#include "platform/services/Url.h"

#include <cstdio>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace lh {

namespace {
// Control characters spelled out, so a refused address stays on one log line.
std::string printable(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (static_cast<unsigned char>(c) < ' ' || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}
} // namespace

bool Url::isHttps(std::string_view address) {
    constexpr std::string_view scheme = "https://";
    if (!address.starts_with(scheme) || address.size() == scheme.size()) return false;
    if (address[scheme.size()] == '/') return false; // no host
    for (char c : address)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
    return true;
}

bool Url::open(std::string_view address) {
    if (!isHttps(address)) {
        Log::error("url: refused to open \"" + printable(address) +
                   "\": only https addresses are opened");
        return false;
    }
    engine().services.record("url", "open", address);
    return true;
}

} // namespace lh
