#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/store/SettingsStore.h"

namespace {

namespace fs = std::filesystem;

// A store in a fresh folder under TMPDIR (put that on the disk to be measured: setInt waits for
// the disk) with a few hundred keys, as a well-played save would have.
class StoreFixture : public benchmark::Fixture {
  public:
    void SetUp(benchmark::State&) override {
        std::string tmpl = (fs::temp_directory_path() / "longhaul-bench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        dir_ = tmpl;
        store_ = std::make_unique<lh::SettingsStore>((dir_ / "progress.db").string());
        for (int i = 0; i < 300; ++i)
            store_->setInt("level " + std::to_string(i) + " stars", i);
    }
    void TearDown(benchmark::State&) override {
        store_.reset();
        fs::remove_all(dir_);
    }

  protected:
    fs::path dir_;
    std::unique_ptr<lh::SettingsStore> store_;
};

BENCHMARK_F(StoreFixture, GetExisting)(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(store_->getInt("level 150 stars"));
}

BENCHMARK_F(StoreFixture, GetMissing)(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(store_->getInt("never set"));
}

BENCHMARK_F(StoreFixture, HasKey)(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(store_->hasKey("level 150 stars"));
}

// Each call commits and syncs the log to disk.
BENCHMARK_F(StoreFixture, SetDurable)(benchmark::State& state) {
    int32_t v = 0;
    for (auto _ : state)
        store_->setInt("level 150 stars", ++v);
}

// A purchase writes the balance and the truck: one commit for both against one commit each.
BENCHMARK_F(StoreFixture, SetTwoInOneCommit)(benchmark::State& state) {
    int32_t v = 0;
    for (auto _ : state) {
        ++v;
        store_->setMany({{"Coin", v}, {"Truck1", v}});
    }
}

BENCHMARK_F(StoreFixture, SetTwoInTwoCommits)(benchmark::State& state) {
    int32_t v = 0;
    for (auto _ : state) {
        ++v;
        store_->setInt("Coin", v);
        store_->setInt("Truck1", v);
    }
}

} // namespace
