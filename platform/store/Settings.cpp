/*
 * Forwards the game's reads and writes to one store held in a process-wide slot. use() fills that
 * slot and the other calls look there first. While it is empty, reads yield the key's fallback and
 * writes fail with a log line.
 */
#include "platform/store/Settings.h"

#include "platform/core/Log.h"
#include "platform/core/Printable.h"
#include "platform/store/SettingsStore.h"

namespace lh {

namespace {
// Built on the first call, so it is ready even during another file's static initialisation.
std::shared_ptr<SettingsStore>& current() {
    static std::shared_ptr<SettingsStore> s;
    return s;
}
} // namespace

int32_t Settings::get(const StoreKey& key) {
    return current() ? current()->find(key.name).value_or(key.fallback) : key.fallback;
}

bool Settings::has(const StoreKey& key) {
    return current() && current()->hasKey(key.name);
}

bool Settings::setMany(const std::vector<StoreValue>& values) {
    if (!current()) {
        std::string names;
        for (const StoreValue& v : values)
            names += (names.empty() ? "\"" : ", \"") + printable(v.key.name) + "\"";
        Log::error("no settings store is open: " + names + " not saved");
        return false;
    }
    // Entries only view the key names, whose characters must stay alive until the write returns.
    std::vector<SettingsStore::Entry> entries;
    entries.reserve(values.size());
    for (const StoreValue& v : values)
        entries.emplace_back(v.key.name, v.value);
    return current()->setMany(entries);
}

void Settings::use(std::shared_ptr<SettingsStore> store) {
    current() = std::move(store);
}
SettingsStore* Settings::store() {
    return current().get();
}

} // namespace lh
