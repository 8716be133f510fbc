#pragma once

// Raw Bullet next to the physics server: a bare btDiscreteDynamicsWorld holding copies of a
// server world's bodies (same shapes, masses, poses, sleep states, collision groups and pair
// rules), stepped at the same rate with the same wheel model, the same wheel rays and the same
// ray filtering. Its vehicles copy their wheel inputs from the server's wheels at every step.

#include "platform/physics/PhysicsServer.h"
#include "platform/physics/bullet/Internal.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace lh::rawbullet {

using namespace lh::physics;

constexpr float kFrame = 1.0f / 60.0f;

// CPU time of the calling thread, s: a loaded machine preempts, and wall time would count that.
inline double threadSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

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

    // Walks the copy of `source`, a character's body, as the game walks it: its velocity copied
    // before each step, and a character's ground queries each frame (a ground box, a wall ray,
    // the slope and step rays down, and the feet's ground probes as rays).
    void follow(BodyId source) {
        for (const auto& o : objects_) {
            const auto* tag = static_cast<const RawTag*>(o->getUserPointer());
            const auto* body = tag ? static_cast<const BodyRec*>(tag->body) : nullptr;
            if (body && body->id == source) {
                walker_ = btRigidBody::upcast(o.get());
                walkerSource_ = source;
            }
        }
    }

    // One frame: the physics steps the engine's fixed-step clock would run in it.
    void frame() {
        if (walker_) walkerQueries();
        accumulator_ += kFrame;
        while (accumulator_ + 1e-9 >= desc_.fixedTimeStep) {
            accumulator_ -= desc_.fixedTimeStep;
            step(desc_.fixedTimeStep);
        }
    }

    const btDiscreteDynamicsWorld& bullet() const { return world_; }

    // One physics step of dt, in the server's substeps.
    void step(float dt) {
        if (walker_ && server_.isValid(walkerSource_)) {
            walker_->setLinearVelocity(toBt(server_.linearVelocity(walkerSource_)));
            walker_->activate();
        }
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

  private:
    struct Counted : btCollisionWorld::ContactResultCallback {
        int hits = 0;
        btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            ++hits;
            return 0;
        }
    };

    void walkerQueries() {
        const btTransform& t = walker_->getWorldTransform();
        const btVector3 at = t.getOrigin(), up(0, 1, 0), ahead = t.getBasis().getColumn(2);
        btBoxShape box(btVector3(0.25f, 0.1f, 0.25f));
        btCollisionObject probe;
        probe.setCollisionShape(&box);
        probe.setWorldTransform(t);
        Counted counted;
        world_.contactTest(&probe, counted);
        RawGround ground(broadphase_, walker_);
        const uint32_t all = ~0u;
        ground.cast(at + up, at + up + ahead * 0.6f, all);
        ground.cast(at + up * 0.5f, at - up, all);
        ground.cast(at + up * 1.5f + ahead * 0.3f, at - up * 0.5f + ahead * 0.3f, all);
        ground.cast(at + up * 0.4f + ahead * 0.4f, at - up * 0.6f + ahead * 0.4f, all);
        for (float side : {-0.1f, 0.1f, 0.0f}) {
            btVector3 foot = at + t.getBasis().getColumn(0) * side;
            ground.cast(foot + up, foot - up * 0.5f, all);
        }
    }

    struct Vehicle {
        btRigidBody* chassis = nullptr;
        btVector3 com;
        std::vector<WheelId> source; // the game's wheels, whose inputs are copied
        std::vector<std::unique_ptr<WheelRec>> recs;
        std::vector<WheelRec*> wheels;
        std::unique_ptr<WheelConstraint> constraint;
    };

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
    btDefaultCollisionConfiguration config_{lh::physics::collisionPools()};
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
    btRigidBody* walker_ = nullptr;
    BodyId walkerSource_;
};

// The per-frame times of the game and of the raw world beside it, and their ratio.
inline void reportAgainstRaw(benchmark::State& state, double game, double raw, long frames) {
    double n = double(std::max(frames, 1L));
    state.counters["game_us"] = game * 1e6 / n;
    state.counters["raw_us"] = raw * 1e6 / n;
    state.counters["ratio"] = game / std::max(raw, 1e-9);
}

} // namespace lh::rawbullet
