#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace lh {

class SettingsStore;

// The game's door to the persistent progress store opened by the program.
class Settings {
  public:
    static int32_t getInt(std::string_view key); ///< stored value, 0 when absent
    static void setInt(std::string_view key, int32_t value);
    static bool hasKey(std::string_view key);

    static void use(std::shared_ptr<SettingsStore> store);
    static SettingsStore* store();
};

} // namespace lh
