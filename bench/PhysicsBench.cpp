// Game frames next to raw Bullet doing the same physics. The game side is the real level 7 of
// 3rd_Scene played by the autopilot in frames of 1/60 s, through the engine and its components,
// optionally with a field of resting props. The raw side is a bare btDiscreteDynamicsWorld holding
// copies of the same bodies (same shapes, masses, poses, sleep states, collision groups and pair
// filter), stepped at the same rate with the same wheel model, the same wheel rays and the same
// ray filtering; it copies the truck's wheel inputs from the game each frame. It is copied again
// from the game every few seconds, so the two keep doing the same work as the truck drives on.

#include "app/Autopilot.h"
#include "app/GameTypes.h"
#include "bench/AllocCounter.h"
#include "game_flow/MenuUI__Managar.h"
#include "platform/Bootstrap.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/bullet/Internal.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/store/Settings.h"
#include "platform/store/SettingsStore.h"
#include "platform/vehicle_package/VehicleController.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace lh {
namespace {

using namespace physics;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kRecopyFrames = 300; // the raw world is copied from the game again every 5 s

// The headless game on level 7 with its autopilot, plus `props` boxes resting on a floor of
// their own away from the roads.
class GameRun {
  public:
    explicit GameRun(int props, bool park = false) : props_(props), park_(park) {
        registerAllTypes();
        store_ = (std::filesystem::temp_directory_path() /
                  ("lh-physics-bench-" + std::to_string(getpid()) + ".db"))
                     .string();
        lib_ = std::make_shared<SceneLibrary>(SceneLibrary::defaultAssetsDir());
        restart();
    }
    ~GameRun() {
        engine_.reset();
        Settings::use(nullptr);
        std::filesystem::remove(store_);
    }

    // Loads the level again and plays until the truck is on its way (or, parked, stands still).
    void restart() {
        engine_.reset();
        Settings::use(nullptr);
        std::filesystem::remove(store_);
        Settings::use(std::make_shared<SettingsStore>(store_));
        MenuUI__Managar::level_No = 7;
        MenuUI__Managar::Mode_No = 1;
        autopilot_ = Autopilot(MenuUI__Managar::level_No);
        engine_ = bootstrap(lib_);
        input_ = engine_->servers().input;
        engine_->loadSceneNow("3rd_Scene");
        addProps();
        truck_ = nullptr;
        for (int i = 0; i < 60 * 60 && (!truck_ || std::fabs(truck_->speed) < 4); ++i) {
            if (!frame()) break;
            truck_ = engine_->findObjectOfType<VehicleController>();
        }
        if (park_) {
            autopilot_.cruiseSpeed = 0;
            for (int i = 0; i < 60 * 10; ++i)
                frame();
        }
        for (int i = 0; i < 60; ++i) // past the first frames of every list and pair
            frame();
    }

    // One frame; false once the autopilot is done with the level.
    bool frame() {
        if (autopilot_.step(*engine_, *input_) != Autopilot::Result::Playing) return false;
        engine_->tick(kFrame);
        return true;
    }

    bool driving() const { return truck_ && std::fabs(truck_->speed) > 2; }
    float speed() const { return truck_ ? truck_->speed : 0; }
    PhysicsServer& server() { return PhysicsModule::current().server(); }
    WorldId world() { return PhysicsModule::current().world(); }

  private:
    void addProps() {
        if (props_ == 0) return;
        constexpr float kSpacing = 1.5f;
        const int side = int(std::ceil(std::sqrt(float(props_))));
        const Vec3 corner{3000, 0, 3000};
        SceneObject& floor = engine_->createObject("PropFloor");
        floor.setPosition(corner + Vec3{side * kSpacing / 2, -0.5f, side * kSpacing / 2});
        floor.addComponent<Collider>()->size = {side * kSpacing + 4, 1, side * kSpacing + 4};
        for (int i = 0; i < props_; ++i) {
            SceneObject& p = engine_->createObject("Prop");
            p.setPosition(corner + Vec3{float(i % side) * kSpacing + 1, 0.5f,
                                        float(i / side) * kSpacing + 1});
            auto* rb = p.addComponent<Rigidbody>();
            rb->mass = 40;
            rb->sleeping = true; // at rest on the floor
            p.addComponent<Collider>();
        }
    }

    int props_;
    bool park_;
    std::string store_;
    std::shared_ptr<SceneLibrary> lib_;
    std::unique_ptr<Engine> engine_;
    Input* input_ = nullptr;
    Autopilot autopilot_{7};
    VehicleController* truck_ = nullptr;
};

// The wheel rays of a raw chassis: the same broadphase walk and box test as the server's
// queries, skipping the chassis, triggers and the layers outside the wheel's mask.
struct RawGround final : WheelGround {
    btBroadphaseInterface& broadphase;
    const btCollisionObject* chassis;
    RawGround(btBroadphaseInterface& bp, const btCollisionObject* self)
        : broadphase(bp), chassis(self) {}

    struct Closest : btCollisionWorld::RayResultCallback {
        const btCollisionObject* chassis;
        uint32_t mask;
        btVector3 from, to;
        RayQueryHit best;
        bool needsCollision(btBroadphaseProxy* p) const override {
            const auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
            return (uint32_t(p->m_collisionFilterGroup) & mask) != 0 && o != chassis &&
                   !(o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
            m_closestHitFraction = r.m_hitFraction;
            best.hit = true;
            best.fraction = r.m_hitFraction;
            best.point = from.lerp(to, r.m_hitFraction);
            best.normal = normalInWorld ? r.m_hitNormalLocal
                                        : r.m_collisionObject->getWorldTransform().getBasis() *
                                              r.m_hitNormalLocal;
            best.object = r.m_collisionObject;
            return r.m_hitFraction;
        }
    };

    RayQueryHit cast(const btVector3& from, const btVector3& to, uint32_t layerMask) override {
        Closest cb;
        cb.m_flags = 0;
        cb.chassis = chassis;
        cb.mask = layerMask;
        cb.from = from;
        cb.to = to;
        broadphaseRay(broadphase, from, to, cb);
        if (cb.best.hit) cb.best.normal.safeNormalize();
        return cb.best;
    }
    void pushed(btRigidBody& ground) override { ground.activate(); }
};

// The vertices and triangles of a mesh, copied.
struct RawMesh {
    std::vector<btVector3> vertices;
    std::vector<int> indices;
    btTriangleIndexVertexArray array;
    explicit RawMesh(const btStridingMeshInterface& src) {
        const unsigned char *vbase, *ibase;
        int nv, ntri, vstride, istride;
        PHY_ScalarType vtype, itype;
        src.getLockedReadOnlyVertexIndexBase(&vbase, nv, vtype, vstride, &ibase, istride, ntri,
                                             itype, 0);
        for (int i = 0; i < nv; ++i)
            vertices.push_back(*reinterpret_cast<const btVector3*>(vbase + i * vstride));
        for (int t = 0; t < ntri; ++t)
            for (int k = 0; k < 3; ++k)
                indices.push_back(reinterpret_cast<const int*>(ibase + t * istride)[k]);
        src.unLockReadOnlyVertexBase(0);
        btIndexedMesh m;
        m.m_numTriangles = ntri;
        m.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(indices.data());
        m.m_triangleIndexStride = 3 * sizeof(int);
        m.m_numVertices = nv;
        m.m_vertexBase = reinterpret_cast<const unsigned char*>(vertices.data());
        m.m_vertexStride = sizeof(btVector3);
        m.m_indexType = PHY_INTEGER;
        m.m_vertexType = PHY_FLOAT;
        array.addIndexedMesh(m, PHY_INTEGER);
    }
};

// What the raw pair filter knows of an object: the same facts the server's filter reads.
struct RawTag {
    const void* body = nullptr; // the source body, for "parts of one body never pair"
    bool trigger = false, movable = false, dynamic = false;
};

// The server's pair rules on raw tags.
struct RawPairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0 ||
            (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0)
            return false;
        const auto* a = static_cast<const RawTag*>(
            static_cast<const btCollisionObject*>(p0->m_clientObject)->getUserPointer());
        const auto* b = static_cast<const RawTag*>(
            static_cast<const btCollisionObject*>(p1->m_clientObject)->getUserPointer());
        if (a->body && a->body == b->body) return false;
        if (a->trigger || b->trigger) return a->movable || b->movable;
        return a->dynamic || b->dynamic;
    }
};

// A deep copy of a shape, so the copy outlives colliders the game removes.
std::unique_ptr<btCollisionShape> cloneShape(const btCollisionShape& s,
                                             std::vector<std::unique_ptr<btCollisionShape>>& parts,
                                             std::vector<std::unique_ptr<RawMesh>>& meshes);

// Copies of a world's bodies in a bare Bullet world, with copies of their shapes.
class RawWorld {
  public:
    RawWorld(const PhysicsServer& server, const btDiscreteDynamicsWorld& src, const WorldDesc& desc)
        : server_(server), desc_(desc) {
        world_.setForceUpdateAllAabbs(false);
        tags_.reserve(size_t(src.getNumCollisionObjects()));
        world_.setGravity(src.getGravity());
        world_.getSolverInfo().m_numIterations = src.getSolverInfo().m_numIterations;
        broadphase_.getOverlappingPairCache()->setOverlapFilterCallback(&rawFilter_);
        const btCollisionObjectArray& objs = src.getCollisionObjectArray();
        for (int i = 0; i < objs.size(); ++i)
            copy(*objs[i]);
        substeps_ = std::max(1, int(std::ceil(desc.fixedTimeStep / desc.maxSubstep - 1e-3f)));
    }
    ~RawWorld() {
        for (Vehicle& v : vehicles_)
            world_.removeConstraint(v.constraint.get());
        for (auto it = objects_.rbegin(); it != objects_.rend(); ++it)
            world_.removeCollisionObject(it->get());
    }

    // One frame: the physics steps the engine's fixed-step clock would run in it.
    void frame() {
        accumulator_ += kFrame;
        while (accumulator_ + 1e-9 >= desc_.fixedTimeStep) {
            accumulator_ -= desc_.fixedTimeStep;
            step(desc_.fixedTimeStep);
        }
    }

    const btDiscreteDynamicsWorld& bullet() const { return world_; }

  private:
    struct Vehicle {
        btRigidBody* chassis = nullptr;
        btVector3 com;
        std::vector<WheelId> source; // the game's wheels, whose inputs are copied
        std::vector<std::unique_ptr<WheelRec>> recs;
        std::vector<WheelRec*> wheels;
        std::unique_ptr<WheelConstraint> constraint;
    };

    void step(float dt) {
        for (Vehicle& v : vehicles_)
            for (size_t i = 0; i < v.wheels.size(); ++i) {
                if (!server_.isValid(v.source[i])) continue;
                v.wheels[i]->steerDeg = server_.steerAngle(v.source[i]);
                v.wheels[i]->motorNm = server_.motorTorque(v.source[i]);
                v.wheels[i]->brakeNm = server_.brakeTorque(v.source[i]);
            }
        btScalar h = dt / btScalar(substeps_);
        for (int s = 0; s < substeps_; ++s) {
            for (Vehicle& v : vehicles_) {
                RawGround ground(broadphase_, v.chassis);
                stepWheels(*v.chassis, v.com, v.wheels, *v.constraint, h, ground);
            }
            world_.stepSimulation(h, 0, h);
        }
    }

    btCollisionShape* shapeOf(const btCollisionObject& o) {
        shapes_.push_back(cloneShape(*o.getCollisionShape(), shapes_, meshes_));
        return shapes_.back().get();
    }

    RawTag* tagOf(const btCollisionObject& o) {
        const auto* t = static_cast<const ObjTag*>(o.getUserPointer());
        RawTag r;
        if (t && t->body) {
            r.body = t->body;
            r.movable = t->body->movable();
            r.dynamic = t->body->isDynamic();
        }
        r.trigger = t && t->collider && t->collider->trigger;
        tags_.push_back(std::make_unique<RawTag>(r));
        return tags_.back().get();
    }

    void copy(const btCollisionObject& o) {
        const btBroadphaseProxy* proxy = o.getBroadphaseHandle();
        int group = proxy ? proxy->m_collisionFilterGroup : 1;
        int mask = proxy ? proxy->m_collisionFilterMask : -1;
        const btRigidBody* rb = btRigidBody::upcast(&o);
        if (!rb) {
            auto c = std::make_unique<btCollisionObject>();
            c->setCollisionShape(shapeOf(o));
            c->setUserPointer(tagOf(o));
            c->setFriction(o.getFriction());
            c->setRestitution(o.getRestitution());
            c->setCollisionFlags(o.getCollisionFlags());
            c->setWorldTransform(o.getWorldTransform());
            world_.addCollisionObject(c.get(), group, mask);
            c->forceActivationState(o.getActivationState());
            objects_.push_back(std::move(c));
            return;
        }
        float mass = rb->getInvMass() > 0 ? 1 / rb->getInvMass() : 0;
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shapeOf(o),
                                                      rb->getLocalInertia());
        info.m_startWorldTransform = rb->getWorldTransform();
        info.m_linearSleepingThreshold = rb->getLinearSleepingThreshold();
        info.m_angularSleepingThreshold = rb->getAngularSleepingThreshold();
        info.m_friction = rb->getFriction();
        info.m_restitution = rb->getRestitution();
        auto c = std::make_unique<btRigidBody>(info);
        c->setUserPointer(tagOf(o));
        c->setCollisionFlags(rb->getCollisionFlags());
        c->setFlags(rb->getFlags());
        c->setLinearFactor(rb->getLinearFactor());
        c->setAngularFactor(rb->getAngularFactor());
        c->setLinearVelocity(rb->getLinearVelocity());
        c->setAngularVelocity(rb->getAngularVelocity());
        c->setCcdMotionThreshold(rb->getCcdMotionThreshold());
        c->setCcdSweptSphereRadius(rb->getCcdSweptSphereRadius());
        const auto* tag = static_cast<const ObjTag*>(rb->getUserPointer());
        const BodyRec* body = tag ? tag->body : nullptr; // alive while this copy is used
        if (body) {
            // Bullet's own damping in place of the server's per-substep drag.
            btScalar h = desc_.maxSubstep;
            auto damping = [&](float drag) { return btScalar(1 - std::pow(1 + drag * h, -1 / h)); };
            c->setDamping(damping(body->drag), damping(body->angularDrag));
        }
        world_.addRigidBody(c.get(), group, mask);
        c->setGravity(rb->getGravity());
        c->forceActivationState(rb->getActivationState());
        c->setDeactivationTime(rb->getDeactivationTime());
        if (body && !body->wheels.empty()) {
            Vehicle v;
            v.chassis = c.get();
            v.com = toBt(body->com);
            for (const WheelRec* w : body->wheels) {
                v.source.push_back(w->id);
                v.recs.push_back(std::make_unique<WheelRec>(*w));
                v.wheels.push_back(v.recs.back().get());
            }
            v.constraint = std::make_unique<WheelConstraint>(*c);
            v.constraint->rows.reserve(v.wheels.size() * 2);
            world_.addConstraint(v.constraint.get(), true);
            vehicles_.push_back(std::move(v));
        }
        objects_.push_back(std::move(c));
    }

    const PhysicsServer& server_;
    WorldDesc desc_;
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
    RawPairFilter rawFilter_;
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<RawMesh>> meshes_;
    std::vector<std::unique_ptr<RawTag>> tags_;
    std::vector<std::unique_ptr<btCollisionObject>> objects_;
    std::vector<Vehicle> vehicles_;
    int substeps_ = 1;
    double accumulator_ = 0;
};

std::unique_ptr<btCollisionShape> cloneShape(const btCollisionShape& s,
                                             std::vector<std::unique_ptr<btCollisionShape>>& parts,
                                             std::vector<std::unique_ptr<RawMesh>>& meshes) {
    std::unique_ptr<btCollisionShape> out;
    switch (s.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
        const auto& b = static_cast<const btBoxShape&>(s);
        out = std::make_unique<btBoxShape>(b.getHalfExtentsWithMargin());
        break;
    }
    case SPHERE_SHAPE_PROXYTYPE:
        out = std::make_unique<btSphereShape>(static_cast<const btSphereShape&>(s).getRadius());
        break;
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto& c = static_cast<const btCapsuleShape&>(s);
        float r = c.getRadius(), h = 2 * c.getHalfHeight();
        if (c.getUpAxis() == 0)
            out = std::make_unique<btCapsuleShapeX>(r, h);
        else if (c.getUpAxis() == 2)
            out = std::make_unique<btCapsuleShapeZ>(r, h);
        else
            out = std::make_unique<btCapsuleShape>(r, h);
        break;
    }
    case CONVEX_HULL_SHAPE_PROXYTYPE: {
        const auto& h = static_cast<const btConvexHullShape&>(s);
        auto hull = std::make_unique<btConvexHullShape>();
        for (int i = 0; i < h.getNumPoints(); ++i)
            hull->addPoint(h.getUnscaledPoints()[i], false);
        hull->recalcLocalAabb();
        out = std::move(hull);
        break;
    }
    case COMPOUND_SHAPE_PROXYTYPE: {
        const auto& c = static_cast<const btCompoundShape&>(s);
        auto comp = std::make_unique<btCompoundShape>(false, 0);
        for (int i = 0; i < c.getNumChildShapes(); ++i) {
            parts.push_back(cloneShape(*c.getChildShape(i), parts, meshes));
            comp->addChildShape(c.getChildTransform(i), parts.back().get());
        }
        out = std::move(comp);
        break;
    }
    case TRIANGLE_MESH_SHAPE_PROXYTYPE: {
        const auto& m = static_cast<const btBvhTriangleMeshShape&>(s);
        auto mesh = std::make_unique<RawMesh>(*m.getMeshInterface());
        out = std::make_unique<btBvhTriangleMeshShape>(&mesh->array, true);
        meshes.push_back(std::move(mesh));
        break;
    }
    default:
        std::fprintf(stderr, "physics bench: shape type %d not copied\n", s.getShapeType());
        std::abort();
    }
    out->setMargin(s.getMargin());
    return out;
}

std::unique_ptr<RawWorld> copyOf(GameRun& game) {
    return std::make_unique<RawWorld>(game.server(), game.server().bulletWorld(game.world()),
                                      WorldDesc{});
}

// Game frames and raw frames in one loop, so machine noise hits both alike. Reports the time of
// each per frame, their ratio and the game's heap allocations.
void gameAgainstRaw(benchmark::State& state, int props, bool park) {
    GameRun game(props, park);
    if (!park && !game.driving()) {
        state.SkipWithError("the truck is not driving after the warm-up");
        return;
    }
    std::unique_ptr<RawWorld> raw = copyOf(game);
    if (std::getenv("LH_BENCH_DEBUG")) {
        auto count = [](const btDiscreteDynamicsWorld& w) {
            int active = 0, bodies = 0;
            for (int i = 0; i < w.getNumCollisionObjects(); ++i) {
                const btCollisionObject* o = w.getCollisionObjectArray()[i];
                if (btRigidBody::upcast(o) && !o->isStaticObject()) {
                    ++bodies;
                    active += o->isActive();
                }
            }
            std::fprintf(stderr, "objects %d, movable bodies %d, active %d, pairs %d\n",
                         w.getNumCollisionObjects(), bodies, active,
                         w.getBroadphase()->getOverlappingPairCache()->getNumOverlappingPairs());
        };
        count(game.server().bulletWorld(game.world()));
        count(raw->bullet());
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration gameTime{}, rawTime{};
    long frames = 0, allocs = 0, allocating = 0;
    int sinceCopy = 0;
    for (auto _ : state) {
        long a0 = allocCount();
        auto t0 = Clock::now();
        bool playing = game.frame();
        auto t1 = Clock::now();
        long made = allocCount() - a0;
        allocs += made;
        allocating += made > 0;
        raw->frame();
        auto t2 = Clock::now();
        gameTime += t1 - t0;
        rawTime += t2 - t1;
        ++frames;
        if (!playing || ++sinceCopy == kRecopyFrames) {
            state.PauseTiming();
            if (!playing) game.restart();
            raw = copyOf(game);
            sinceCopy = 0;
            state.ResumeTiming();
        }
    }
    double n = double(std::max(frames, 1L));
    state.counters["game_us"] = std::chrono::duration<double, std::micro>(gameTime).count() / n;
    state.counters["raw_us"] = std::chrono::duration<double, std::micro>(rawTime).count() / n;
    state.counters["ratio"] =
        double(gameTime.count()) / double(std::max<Clock::rep>(rawTime.count(), 1));
    state.counters["allocs_per_frame"] = double(allocs) / n;
    // Frames that allocate at all: those where a game event starts a routine or shows an object.
    state.counters["allocating_frames_pct"] = 100 * double(allocating) / n;
}

void BM_Level7Driving_GameOverRaw(benchmark::State& state) {
    gameAgainstRaw(state, int(state.range(0)), false);
}
void BM_Level7Parked_GameOverRaw(benchmark::State& state) {
    gameAgainstRaw(state, int(state.range(0)), true);
}

} // namespace
} // namespace lh

BENCHMARK(lh::BM_Level7Driving_GameOverRaw)
    ->ArgName("props")
    ->Arg(0)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2);
BENCHMARK(lh::BM_Level7Parked_GameOverRaw)
    ->ArgName("props")
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1);
