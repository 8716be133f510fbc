#pragma once

#include <map>
#include <string>
#include <string_view>

namespace lh {

// The web pages the menu links to ("rating", "all_games", "privacy_policy"), read from the build's
// configuration file: {"pages": {"rating": "https://...", ...}}.
struct ExternalPages {
    static constexpr std::string_view kKeys[] = {"rating", "all_games", "privacy_policy"};

    std::map<std::string, std::string, std::less<>> addresses; ///< only the usable ones

    // A missing or unreadable file, or a key that is absent or not an https address, is logged
    // once (naming the file and the key); such a page opens nothing.
    static ExternalPages read(const std::string& file);
    // Empty when the page is not configured.
    std::string address(std::string_view key) const;
};

} // namespace lh
