#pragma once

#include <string_view>

namespace lh {

// Opens web addresses in the platform's browser, recorded as ("url", "open", address). Only plain
// https addresses are opened; the window front-end hands them to the browser directly, never
// through a shell, and this check keeps anything a shell or a browser would read twice out.
struct Url {
    // "https://", a host name of letters, digits, '-' and '.' (dot-separated labels, none empty),
    // then nothing or a path, query or fragment of URL-safe characters ("/?#" first; letters,
    // digits, "-._~/?#=&+,:@" and %XX). No user, no port, no spaces, quotes or shell characters.
    static bool isAllowed(std::string_view address);
    // False (and one log line) when the address is refused.
    static bool open(std::string_view address);

    // What hands an allowed address to the system's browser; headless programs set none, so an
    // open is only recorded. The window front-end sets one for the program's life.
    using Opener = void (*)(const char* address);
    static void setOpener(Opener opener);
};

} // namespace lh
