#pragma once

#include <cstdint>
#include <vector>

namespace lh {

// Generation-checked handle to a scene object or component: a handle to something destroyed
// resolves to null instead of dangling.
struct Handle {
    uint32_t index = 0; // 0 is the null handle
    uint32_t generation = 0;
    bool operator==(const Handle&) const = default;
};

class HandleTable {
  public:
    static HandleTable& get();

    Handle add(void* ptr);
    void remove(Handle h);
    void* resolve(Handle h) const {
        if (h.index == 0 || h.index >= entries_.size()) return nullptr;
        const Entry& e = entries_[h.index];
        return e.generation == h.generation ? e.ptr : nullptr;
    }

  private:
    struct Entry {
        void* ptr = nullptr;
        uint32_t generation = 1;
    };
    std::vector<Entry> entries_{1};
    std::vector<uint32_t> free_;
};

} // namespace lh
