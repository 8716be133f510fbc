#include "platform/store/Settings.h"

#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

namespace lh {

namespace {
std::shared_ptr<SettingsStore>& current() {
    static std::shared_ptr<SettingsStore> s;
    return s;
}
} // namespace

int32_t Settings::getInt(std::string_view key) {
    return current() ? current()->getInt(key) : 0;
}

void Settings::setInt(std::string_view key, int32_t value) {
    if (current())
        current()->setInt(key, value);
    else
        Log::error("no settings store is open: \"" + std::string(key) + "\" is not saved");
}

bool Settings::hasKey(std::string_view key) {
    return current() && current()->hasKey(key);
}

void Settings::use(std::shared_ptr<SettingsStore> store) {
    current() = std::move(store);
}
SettingsStore* Settings::store() {
    return current().get();
}

} // namespace lh
