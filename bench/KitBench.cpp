// Frames of the character kit in play: the kit playground with the character running round a
// circle and the orbit camera following it, and the gameplay scene's level 1 with the driver
// walking from his start point towards his truck. Each runs like with like: with the character's
// own work (controller with its ground queries, animator with IK, camera pivot: kit:7), with
// none of it (kit:0: the components disabled while the benchmark moves the body along the same
// path at the same speed, so physics, triggers and the rest of the frame stay the same), and
// without the animator (kit:5) or the camera (kit:3) alone. kit:7 less kit:0 is the character's
// cost per frame. The kit car driven round a circle in the playground runs the same way: with the
// vehicle and its driver (kit:3), also with the camera (kit:7), without the animator (kit:1), and
// with neither (kit:0: the benchmark writes the wheels what the vehicle would write), so kit:3
// less kit:0 is the vehicle's and the driving character's own work. Every row counts heap
// allocations per steady frame.

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/GameTypes.h"
#include "app/WalkRoute.h"
#include "bench/AllocCounter.h"
#include "bench/RawBulletWorld.h"
#include "camera/CamPivotController.h"
#include "character/ThirdPersonController.h"
#include "game_flow/MenuUI__Managar.h"
#include "level_play/Truck_Collision.h"
#include "platform/Bootstrap.h"
#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/store/Settings.h"
#include "platform/store/SettingsStore.h"
#include "vehicle/Vehicle.h"

namespace lh {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A scene with the kit's character, on a progress store of its own.
class KitRun {
  public:
    // Bits of `kit`: which of the character's components stay on.
    static constexpr int kController = 1, kAnimator = 2, kCamera = 4;

    KitRun(const std::string& scene, int kit) : kit_(kit) {
        registerAllTypes();
        store_ = (std::filesystem::temp_directory_path() /
                  ("lh-kit-bench-" + std::to_string(getpid()) + ".db"))
                     .string();
        std::filesystem::remove(store_);
        Settings::use(std::make_shared<SettingsStore>(store_));
        auto lib = std::make_shared<SceneLibrary>(SceneLibrary::defaultAssetsDir());
        if (lib->buildIndex(scene) < 0) return;
        engine_ = bootstrap(lib);
        input_ = engine_->servers().input;
        engine_->loadSceneNow(scene);
        character_ = engine_->findObjectOfType<ThirdPersonController>();
        if (character_) body_ = character_->object().getComponent<Rigidbody>();
    }
    ~KitRun() {
        engine_.reset();
        Settings::use(nullptr);
        std::filesystem::remove(store_);
    }
    bool ready() const { return character_ && body_; }
    Engine& engine() { return *engine_; }
    ThirdPersonController& character() { return *character_; }
    SceneObject& self() { return character_->object(); }

    void hold(const char* name, float value) { input_->setValue(name, value); }

    // Components switched off stop; without the controller the body is moved as it would move.
    void switchKit(Vehicle* driven = nullptr) {
        if (driven && !(kit_ & kController)) driven->setEnabled(false);
        if (!(kit_ & kController)) character_->setEnabled(false);
        if (auto* a = self().getComponent<Animator>(); a && !(kit_ & kAnimator))
            a->setEnabled(false);
        if (auto* p = engine_->findObjectOfType<CamPivotController>(); p && !(kit_ & kCamera))
            p->setEnabled(false);
    }

    // One frame walking (or running) along the horizontal world direction.
    void frame(Vec3 direction) {
        const Camera* cam = character_->MyCamera.get();
        if (!cam) cam = Camera::current();
        MoveAxes a = cameraRelativeAxes(direction, cam ? cam->object().rotation() : Quat{});
        input_->setValue("Horizontal", a.horizontal);
        input_->setValue("Vertical", a.vertical);
        if (!(kit_ & kController) && direction.sqrMagnitude() > 0) {
            Vec3 v = direction / direction.magnitude() * speed;
            body_->velocity = {v.x, body_->velocity.y, v.z};
        }
        engine_->tick(kFrame);
    }
    void idle(int frames) {
        for (int i = 0; i < frames; ++i)
            engine_->tick(kFrame);
    }

    float speed = 4.5f; ///< m/s the body is moved at with the kit off: a run

  private:
    int kit_;
    std::string store_;
    std::unique_ptr<Engine> engine_;
    Input* input_ = nullptr;
    ThirdPersonController* character_ = nullptr;
    Rigidbody* body_ = nullptr;
};

// Runs `frame` once per iteration; `reset` (untimed) when it says so. Reports CPU time and
// heap allocations per frame.
template <class Frame, class Reset>
void measure(benchmark::State& state, Frame&& frame, Reset&& reset) {
    double t = 0;
    long frames = 0, allocs = 0, allocating = 0;
    for (auto _ : state) {
        long a0 = allocCount();
        double t0 = rawbullet::threadSeconds();
        bool more = frame();
        double t1 = rawbullet::threadSeconds();
        long made = allocCount() - a0;
        t += t1 - t0, allocs += made, allocating += made > 0, ++frames;
        if (!more) {
            state.PauseTiming();
            reset();
            state.ResumeTiming();
        }
    }
    double n = double(std::max(frames, 1L));
    state.counters["frame_us"] = t * 1e6 / n;
    state.counters["allocs_per_frame"] = double(allocs) / n;
    state.counters["allocating_frames_pct"] = 100 * double(allocating) / n;
}

// Round a 6 m circle in the open corner of the playground, running.
void BM_KitPlaygroundFrame(benchmark::State& state) {
    KitRun run("Kit_Playground", int(state.range(0)));
    if (!run.ready()) return state.SkipWithError("no kit playground with a character");
    const Vec3 centre{-25, 0, -25};
    constexpr float kRadius = 6, kRate = 0.75f; // rad/s: 4.5 m/s round 6 m
    run.self().setPosition(centre + Vec3{kRadius, 0.05f, 0});
    run.switchKit();
    run.idle(30);
    float angle = 0;
    auto frame = [&] {
        angle += kRate * kFrame;
        run.frame({std::cos(angle), 0, -std::sin(angle)}); // the tangent, turning left
        return true;
    };
    for (int i = 0; i < 600; ++i) // past the first frames of every list, pool and pair
        frame();
    measure(state, frame, [] {});
}
BENCHMARK(BM_KitPlaygroundFrame)
    ->ArgName("kit")
    ->Arg(7)
    ->Arg(0)
    ->Arg(5)
    ->Arg(3)
    ->Unit(benchmark::kMicrosecond);

// Level 1 after the intro: the driver walks his route to the truck and is set back at his start
// short of the boarding zone, so the frames stay those of the walk.
void BM_GameplayDriverWalkFrame(benchmark::State& state) {
    MenuUI__Managar::level_No = 1;
    MenuUI__Managar::Mode_No = 1;
    KitRun run("3rd_Scene", int(state.range(0)));
    if (!run.ready()) return state.SkipWithError("no character in the gameplay scene");
    run.idle(16 * 60); // the intro
    run.switchKit();
    SceneObject* zone =
        Truck_Collision::Instance ? Truck_Collision::Instance->EnterTrigger.get() : nullptr;
    if (!zone) return state.SkipWithError("no boarding zone");
    const Vec3 start = run.self().position();
    const Quat facing = run.self().rotation();
    WalkRoute route;
    auto reset = [&] {
        run.self().setPosition(start);
        run.self().setRotation(facing);
        route.plan(start, zone->position(), Footprint::of(*Truck_Collision::Instance->TruckPlayer),
                   0.7f);
    };
    reset();
    auto frame = [&] {
        Vec3 d = route.steer(run.self().position(), 0.4f);
        run.frame(d);
        // Short of the zone: entering it shows the enter button, a frame of another kind.
        return distance(run.self().position(), zone->position()) > 2.5f;
    };
    for (int i = 0; i < 300; ++i) // the first input writes and walks fill their pools
        if (!frame()) reset();
    reset();
    measure(state, frame, reset);
}
BENCHMARK(BM_GameplayDriverWalkFrame)
    ->ArgName("kit")
    ->Arg(7)
    ->Arg(0)
    ->Arg(5)
    ->Arg(3)
    ->Unit(benchmark::kMicrosecond);

// The kit car round a left circle in the open playground at half throttle, set back at its start
// every 10 s so the frames stay those of the circle.
void BM_KitPlaygroundDriveFrame(benchmark::State& state) {
    const int kit = int(state.range(0));
    KitRun run("Kit_Playground", kit);
    if (!run.ready()) return state.SkipWithError("no kit playground with a character");
    SceneObject* car = run.engine().find("KitCar");
    SceneObject* area = car ? car->find("BoardingArea") : nullptr;
    Vehicle* vehicle = car ? car->getComponent<Vehicle>() : nullptr;
    if (!area || !vehicle) return state.SkipWithError("no kit car with a boarding area");
    run.self().setPosition({area->position().x, 0, area->position().z});
    run.idle(3);
    run.hold("Interact", 1);
    run.idle(1);
    run.hold("Interact", 0);
    run.idle(10);
    if (!run.character().IsDriving) return state.SkipWithError("the character did not board");
    constexpr float kThrottle = 0.5f, kSteer = -0.5f;
    run.hold("Vertical", kThrottle);
    run.hold("Horizontal", kSteer);
    run.switchKit(vehicle);
    auto* body = car->getComponent<Rigidbody>();
    const Vec3 start = car->position();
    const Quat facing = car->rotation();
    int frames = 0;
    auto reset = [&] {
        car->setPosition(start);
        car->setRotation(facing);
        body->velocity = {};
        body->angularVelocity = {};
        frames = 0;
    };
    auto frame = [&] {
        if (!(kit & KitRun::kController))
            for (size_t i = 0; i < vehicle->WheelColliders.size(); ++i) // as the vehicle would
                if (WheelCollider* w = vehicle->WheelColliders[i].get()) {
                    if (i < 2) w->steerAngle = vehicle->WheelAngleMax * kSteer;
                    w->motorTorque = vehicle->TorqueForce * kThrottle;
                    w->brakeTorque = vehicle->Friction * (1 - kThrottle);
                }
        run.idle(1);
        return ++frames < 600;
    };
    for (int i = 0; i < 300; ++i) // past the first frames of every list, pool and pair
        frame();
    reset();
    measure(state, frame, reset);
    state.counters["car_kmh"] = double(body->velocity.magnitude() * 3.6f);
}
BENCHMARK(BM_KitPlaygroundDriveFrame)
    ->ArgName("kit")
    ->Arg(7)
    ->Arg(3)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace lh
