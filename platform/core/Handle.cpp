/*
 * Stores pointers in reusable slots, where a per-slot generation tells a current handle from an
 * old one.
 */
#include "platform/core/Handle.h"

namespace lh {

HandleTable& HandleTable::get() {
    static HandleTable t;
    return t;
}

Handle HandleTable::add(void* ptr) {
    uint32_t i;
    if (!free_.empty()) {
        i = free_.back();
        free_.pop_back();
    } else {
        i = uint32_t(entries_.size());
        entries_.emplace_back();
    }
    entries_[i].ptr = ptr;
    return {i, entries_[i].generation};
}

void HandleTable::remove(Handle h) {
    if (h.index == 0 || h.index >= entries_.size()) return;
    Entry& e = entries_[h.index];
    if (e.generation != h.generation) return;
    e.ptr = nullptr;
    // A handle with generation 1 stops matching at 2, so removing it again cannot queue the index
    // twice.
    ++e.generation;
    free_.push_back(h.index);
}

} // namespace lh
