// Any bytes as the progress file. Opening either works or throws StoreError; a store that opened
// keeps what it read and takes a write that the next open reads back.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzFolder.h"
#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

namespace {

namespace fs = std::filesystem;

// One folder for the whole run, in memory when it can be: every write syncs.
const std::string& folder() {
    static const std::string dir = lh::fuzz::makeFolder("fuzz-store");
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The last input's store, its sidecars and the copies moved aside go first.
    for (const auto& e : fs::directory_iterator(folder()))
        fs::remove_all(e.path());
    const std::string path = folder() + "/progress.db";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), size);

    try {
        std::vector<std::pair<std::string, int32_t>> expected;
        {
            lh::SettingsStore store(path);
            expected = store.all();
            if (store.setInt("Coin", 1)) {
                std::erase_if(expected, [](auto& kv) { return kv.first == "Coin"; });
                expected.emplace_back("Coin", 1);
                std::sort(expected.begin(), expected.end());
            }
            if (store.all() != expected) std::abort();
        }
        lh::SettingsStore again(path);
        if (again.all() != expected) std::abort();
    } catch (const lh::StoreError&) {
    }
    lh::Log::clear();
    return 0;
}
