#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/store/StoreKey.h"

namespace lh {

class SettingsStore;

// The game's door to the persistent progress store opened by the program. Keys come from the
// game's one table of them, never from a string at the call.
class Settings {
  public:
    // The stored value, or the key's default when it has none (or no store is open).
    static int32_t get(const StoreKey& key);
    static bool has(const StoreKey& key);

    // Values that belong together (coins and what they paid for) are written in one commit: all of
    // them reach the disk or none does. False when they were not saved (logged).
    static bool setMany(const std::vector<StoreValue>& values);
    static bool set(const StoreKey& key, int32_t value) { return setMany({{key, value}}); }

    static void use(std::shared_ptr<SettingsStore> store);
    static SettingsStore* store();
};

} // namespace lh
