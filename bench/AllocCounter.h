#pragma once

#include <atomic>

// Every heap allocation made through operator new in the bench binary.
extern std::atomic<long> lh_bench_allocs;
inline long allocCount() {
    return lh_bench_allocs.load(std::memory_order_relaxed);
}
