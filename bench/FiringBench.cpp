// Steady fire in the kit playground's firing range: a rifle (automatic, 10 shots a second) and
// a shotgun (six pellets every 0.8 s) held at the bench and fired as fast as they allow, with
// every bullet, pellet, impact effect, hole, muzzle flash and casing they make alive for its
// whole life. Rows: guns:0 the same frames without a shot; guns:1 the rifle, guns:2 the shotgun,
// guns:3 both, firing after 10 s of fire (so the longest lived, the 10 s holes, are at their
// steady number). A row less guns:0 is what the shots add to a frame. Heap allocations are counted
// per frame twice: through operator new (AllocCounter) and through the physics library's own
// allocator.

#include <benchmark/benchmark.h>

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/GameTypes.h"
#include "bench/AllocCounter.h"
#include "bench/RawBulletWorld.h"
#include "character/ThirdPersonController.h"
#include "character/Weapon.h"
#include "platform/Bootstrap.h"
#include "platform/core/Engine.h"
#include "platform/physics/Physics.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/store/Settings.h"
#include "platform/store/SettingsStore.h"

namespace lh {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

std::atomic<long> g_physicsAllocs{0};
void* countedAlloc(size_t n) {
    g_physicsAllocs.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n);
}
// Installed before any world exists, so every block it frees is one it handed out.
[[maybe_unused]] const bool g_counting = [] {
    btAlignedAllocSetCustom(countedAlloc, std::free);
    return true;
}();

class FiringRange {
  public:
    FiringRange() {
        registerAllTypes();
        store_ = (std::filesystem::temp_directory_path() /
                  ("lh-firing-bench-" + std::to_string(getpid()) + ".db"))
                     .string();
        std::filesystem::remove(store_);
        Settings::use(std::make_shared<SettingsStore>(store_));
        engine_ = bootstrap(std::make_shared<SceneLibrary>(SceneLibrary::defaultAssetsDir()));
        engine_->loadSceneNow("Kit_Playground");
        auto* player = engine_->findObjectOfType<ThirdPersonController>();
        if (!player) return;
        // At the bench, facing the targets and the backstop.
        player->object().setPosition({-40, 0.05f, 1});
        rifle_ = gun("Rifle", {-41.2f, 1.1f, 2.5f});
        shotgun_ = gun("Shotgun", {-38.8f, 1.1f, 2.5f});
        engine_->tick(kFrame);
    }
    ~FiringRange() {
        engine_.reset();
        Settings::use(nullptr);
        std::filesystem::remove(store_);
    }
    bool ready() const { return rifle_ && shotgun_; }

    // Bits of `guns`: which of them fire.
    static constexpr int kRifle = 1, kShotgun = 2;
    void frame(int guns) {
        for (int bit : {kRifle, kShotgun}) {
            if (!(guns & bit)) continue;
            Weapon& w = *(bit == kRifle ? rifle_ : shotgun_);
            w.BulletsAmounts = w.BulletsPerMagazine;
            w.PullTrigger();
        }
        engine_->tick(kFrame);
    }

  private:
    Ref<Weapon> gun(const char* name, Vec3 at) {
        SceneObject* o = engine_->instantiate(TemplateRef{name}, at, Quat::identity());
        if (!o) return nullptr;
        // As a gun in the hand is: its casings and bullets leave it without touching it.
        o->layer = Physics::nameToLayer("Bullet");
        return o->getComponent<Weapon>();
    }
    std::string store_;
    std::unique_ptr<Engine> engine_;
    Ref<Weapon> rifle_, shotgun_;
};

void BM_FiringRangeFrame(benchmark::State& state) {
    const int fire = int(state.range(0));
    FiringRange range;
    if (!range.ready()) return state.SkipWithError("no firing range with a character");
    for (int i = 0; i < 600; ++i) // 10 s: every kind of object at its steady number
        range.frame(fire);
    double t = 0;
    long frames = 0, allocs = 0, physicsAllocs = 0;
    for (auto _ : state) {
        const long a0 = allocCount(), p0 = g_physicsAllocs.load();
        const double t0 = rawbullet::threadSeconds();
        range.frame(fire);
        t += rawbullet::threadSeconds() - t0;
        allocs += allocCount() - a0;
        physicsAllocs += g_physicsAllocs.load() - p0;
        ++frames;
    }
    const double n = double(std::max(frames, 1L));
    state.counters["frame_us"] = t * 1e6 / n;
    state.counters["allocs_per_frame"] = double(allocs) / n;
    state.counters["physics_allocs_per_frame"] = double(physicsAllocs) / n;
}
BENCHMARK(BM_FiringRangeFrame)
    ->ArgName("guns")
    ->Arg(0)
    ->Arg(FiringRange::kRifle)
    ->Arg(FiringRange::kShotgun)
    ->Arg(FiringRange::kRifle | FiringRange::kShotgun)
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace lh
