/*
 * Checks web addresses against a narrow pattern and passes the accepted ones to a replaceable
 * opener. isAllowed() splits an address into scheme, host and rest, and each part has its own
 * test; open() records and forwards only what passes.
 */
#include "platform/services/Url.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Printable.h"

namespace lh {

namespace {

// Compares ASCII ranges directly, so the result does not depend on the locale and the bytes of
// accented letters do not match.
bool isAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

Url::Opener opener = nullptr;

constexpr size_t kMaxHost = 253;
constexpr size_t kMaxLabel = 63;

// Labels of letters, digits and '-', not starting or ending with '-', joined by single dots.
bool isHostName(std::string_view host) {
    if (host.empty() || host.size() > kMaxHost) return false;
    size_t start = 0;
    for (;;) {
        size_t dot = host.find('.', start);
        std::string_view label =
            host.substr(start, dot == std::string_view::npos ? dot : dot - start);
        // The empty check refuses leading, trailing and doubled dots: in "a..b" the second label
        // starts at the second dot and has length 0.
        if (label.empty() || label.size() > kMaxLabel || label.front() == '-' ||
            label.back() == '-')
            return false;
        for (char c : label)
            if (!isAlnum(c) && c != '-') return false;
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

bool isSafeRest(std::string_view rest) {
    constexpr std::string_view safe = "-._~/?#=&+,:@";
    for (size_t i = 0; i < rest.size(); ++i) {
        char c = rest[i];
        if (c == '%') {
            // Both digits must lie inside the text: "%4" at the end is refused, while "%4F" passes
            // and the loop skips its digits.
            if (i + 2 >= rest.size() || !isHex(rest[i + 1]) || !isHex(rest[i + 2])) return false;
            i += 2;
        } else if (!isAlnum(c) && safe.find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

} // namespace

bool Url::isAllowed(std::string_view address) {
    constexpr std::string_view scheme = "https://";
    if (!address.starts_with(scheme)) return false;
    std::string_view rest = address.substr(scheme.size());
    size_t end = rest.find_first_of("/?#");
    std::string_view host = rest.substr(0, end);
    if (!isHostName(host)) return false; // also refuses "user@host" and "host:port"
    // The rest keeps its leading '/', '?' or '#'; an address that ends with the host has nothing
    // more to check.
    return end == std::string_view::npos || isSafeRest(rest.substr(end));
}

bool Url::open(std::string_view address) {
    if (!isAllowed(address)) {
        Log::error("url: refused to open \"" + printable(address) +
                   "\": only https addresses with a plain host name and path are opened");
        return false;
    }
    engine().services.record("url", "open", address);
    // Without an opener the call is still recorded and returns true, so true means accepted, not
    // shown.
    if (opener) opener(std::string(address).c_str());
    return true;
}

void Url::setOpener(Opener o) {
    opener = o;
}

} // namespace lh
