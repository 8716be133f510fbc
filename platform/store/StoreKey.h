#pragma once

#include <cstdint>
#include <string_view>

namespace lh {

// One value kept in the settings store: its name in the file and what a read yields while the
// file has no value under that name.
struct StoreKey {
    std::string_view name;
    int32_t fallback = 0;
};

// A value to write under a key.
struct StoreValue {
    StoreKey key;
    int32_t value;
};

} // namespace lh
