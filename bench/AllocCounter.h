#pragma once

#include <algorithm>
#include <atomic>

#include <benchmark/benchmark.h>

// Every heap allocation made through operator new in the bench binary.
extern std::atomic<long> lh_bench_allocs;
inline long allocCount() {
    return lh_bench_allocs.load(std::memory_order_relaxed);
}

// Runs `step` once per benchmark iteration and reports the heap allocations per step.
template <class Step>
void countAllocationsPerStep(benchmark::State& state, const char* counter, Step&& step) {
    long before = allocCount();
    long steps = 0;
    for (auto _ : state) {
        step();
        ++steps;
    }
    state.counters[counter] = double(allocCount() - before) / double(std::max(steps, 1L));
}
