/*
 * Loads the menu's page addresses from configuration, keeping just those that pass the https
 * check. Rejected entries are logged in read() and left out of the map, so address() needs no
 * validation of its own.
 */
#include "game_flow/ExternalPages.h"

#include "platform/core/Log.h"
#include "platform/core/Printable.h"
#include "platform/services/BuildConfig.h"
#include "platform/services/Url.h"

namespace lh {

ExternalPages ExternalPages::read(const std::string& file) {
    ExternalPages out;
    ConfigSection pages = readConfigSection(file, "pages");
    // Returning here gives one message for the whole file instead of a "missing" line for each
    // key.
    if (!pages.error.empty()) {
        Log::error(file + ": " + pages.error +
                   "; the rating, all_games and privacy_policy pages open nothing");
        return out;
    }
    for (std::string_view key : kKeys) {
        std::string where = file + ": pages." + std::string(key);
        auto it = pages.values.find(key);
        if (it == pages.values.end()) {
            Log::error(where + ": missing; that page opens nothing");
        } else if (!it->second.isString || !Url::isAllowed(it->second.text)) {
            // Quotes mark a value that was a string, so "5" and a bare 5 look different in the
            // log.
            std::string shown = it->second.isString ? "\"" + printable(it->second.text) + "\""
                                                    : printable(it->second.text);
            Log::error(where + ": " + shown + " is not an https address; that page opens nothing");
        } else {
            out.addresses.emplace(key, it->second.text);
        }
    }
    return out;
}

std::string ExternalPages::address(std::string_view key) const {
    auto it = addresses.find(key);
    // An unknown key and a rejected page look the same to the caller: both give an empty string.
    return it == addresses.end() ? std::string() : it->second;
}

} // namespace lh
