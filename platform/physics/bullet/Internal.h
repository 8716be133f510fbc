#pragma once

// Private to the physics server: the records behind the handles and the Bullet objects they own.

#include "platform/physics/PhysicsServer.h"
#include "platform/physics/bullet/MeshRayGrid.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace lh::physics {

inline btVector3 toBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline Vec3 toLh(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat toLh(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
inline btTransform toBt(const Pose& p) {
    return btTransform(toBt(p.rotation), toBt(p.position));
}
inline Pose toLh(const btTransform& t) {
    return {toLh(t.getOrigin()), toLh(t.getRotation())};
}

// Slots with generation counters; freed slots are reused last-in first-out.
template <class T, class IdT> class SlotMap {
  public:
    IdT insert(std::unique_ptr<T> obj) {
        uint32_t i;
        if (!free_.empty()) {
            i = free_.back();
            free_.pop_back();
        } else {
            i = uint32_t(slots_.size());
            slots_.emplace_back();
        }
        slots_[i].obj = std::move(obj);
        return {i, slots_[i].generation};
    }
    T* get(IdT id) const {
        if (id.index == 0 || id.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[id.index];
        return s.generation == id.generation ? s.obj.get() : nullptr;
    }
    void erase(IdT id) {
        Slot& s = slots_[id.index];
        s.obj.reset();
        if (++s.generation == 0) s.generation = 1;
        free_.push_back(id.index);
    }

  private:
    struct Slot {
        std::unique_ptr<T> obj;
        uint32_t generation = 1;
    };
    std::vector<Slot> slots_{1};
    std::vector<uint32_t> free_;
};

struct WorldRec;
struct BodyRec;
struct ColliderRec;
struct WheelRec;
struct JointRec;

// What every Bullet collision object's user pointer points at. collider is null for a body's
// compound, whose child index names the collider.
struct ObjTag {
    BodyRec* body = nullptr;
    ColliderRec* collider = nullptr;
};

struct ColliderRec {
    ObjTag tag;
    ColliderId id;
    WorldRec* world = nullptr;
    BodyRec* body = nullptr;
    ShapeType shape = ShapeType::Box;
    Pose pose;
    int layer = 0;
    bool trigger = false;
    bool enabled = true;
    float friction = 0.6f, restitution = 0;
    uint64_t userData = 0;
    float minExtent = 0; // m, smallest half size, for automatic CCD settings

    std::vector<btVector3> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> meshData;
    std::unique_ptr<btCollisionShape> btShape;
    std::unique_ptr<MeshRayGrid> rayGrid; // triangle meshes only; their shape points at it
    // Own Bullet object: colliders without a body, and triggers (which must not be part of the
    // body's solid compound).
    std::unique_ptr<btCollisionObject> object;
    bool inWorld = false;
    int childIndex = -1;

    bool hasOwnObject() const { return body == nullptr || trigger; }
};

class WheelConstraint;
struct BodyRec;

// Bullet reports every body it integrated through its motion state: that is how the server
// learns which bodies are awake without visiting the sleeping ones.
struct BodyMotion : btMotionState {
    BodyRec* body = nullptr;
    void getWorldTransform(btTransform& t) const override;
    void setWorldTransform(const btTransform&) override;
};

struct BodyRec {
    ObjTag tag;
    BodyId id;
    WorldRec* world = nullptr;
    BodyType type = BodyType::Dynamic;
    bool kinematic = false; // current; a dynamic body can be switched
    float massKg = 1;
    Vec3 com;
    Vec3 inertiaOverride;
    float drag = 0, angularDrag = 0;
    bool useGravity = true;
    bool allowSleep = true;
    bool ccd = false;
    float ccdThreshold = 0, ccdRadius = 0;
    Axes freezeRotation, freezePosition;
    uint64_t userData = 0;

    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rb;
    std::vector<ColliderRec*> colliders; // attached, creation order
    std::vector<ColliderRec*> children;  // compound child index -> collider
    uint32_t layerBits = 0, collideBits = 0;

    btVector3 force{0, 0, 0}, torque{0, 0, 0}; // applied over the next step
    bool hasTarget = false;
    btTransform targetStart, target; // kinematic move, COM frames
    float idleSeconds = 0;           // kinematic: s since it was last moved
    btVector3 startLinear{0, 0, 0}, startAngular{0, 0, 0};

    std::vector<WheelRec*> wheels;
    std::unique_ptr<WheelConstraint> wheelConstraint;
    std::vector<JointRec*> joints; // either side
    uint32_t chain = 0; // bodies joined to each other, directly or through others, share it

    BodyMotion motion;
    bool listed = false; // in the world's awake list

    bool movable() const { return type != BodyType::Static; }
    bool isDynamic() const { return type == BodyType::Dynamic && !kinematic; }
    btTransform comOffset() const { return btTransform(btQuaternion::getIdentity(), toBt(com)); }
    Pose originPose() const { return toLh(rb->getWorldTransform() * comOffset().inverse()); }
};

struct WheelRec {
    WheelId id;
    BodyRec* body = nullptr;
    WheelDesc desc;
    float steerDeg = 0, motorNm = 0, brakeNm = 0;
    float spinRad = 0, spinSpeed = 0; // rad, rad/s
    WheelState state;
};

struct JointRec {
    JointId id;
    JointType type = JointType::ConeTwist;
    BodyRec* body = nullptr;               // Bullet's B side
    BodyRec* connected = nullptr;          // Bullet's A side
    btTransform frameBody, frameConnected; // joint frame in each body's origin frame
    std::unique_ptr<btTypedConstraint> con;
};

// Friction rows of a body's wheels, handed to Bullet's solver so they are solved together with
// gravity and contacts: a braked wheel then holds exactly instead of creeping.
class WheelConstraint : public btTypedConstraint {
  public:
    struct Row {
        btVector3 linear, angular;
        btScalar target, lower, upper; // m/s; N·s
    };
    explicit WheelConstraint(btRigidBody& chassis)
        : btTypedConstraint(CONTACT_CONSTRAINT_TYPE, chassis) {}
    void getInfo1(btConstraintInfo1* info) override {
        info->m_numConstraintRows = int(rows.size());
        info->nub = 0;
    }
    void getInfo2(btConstraintInfo2* info) override {
        for (size_t i = 0; i < rows.size(); ++i) {
            const Row& r = rows[i];
            int s = int(i) * info->rowskip;
            for (int k = 0; k < 3; ++k) {
                info->m_J1linearAxis[s + k] = r.linear[k];
                info->m_J1angularAxis[s + k] = r.angular[k];
                info->m_J2linearAxis[s + k] = 0;
                info->m_J2angularAxis[s + k] = 0;
            }
            info->m_constraintError[s] = r.target;
            info->m_lowerLimit[s] = r.lower;
            info->m_upperLimit[s] = r.upper;
            info->cfm[s] = 0;
        }
    }
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0; }
    std::vector<Row> rows;
};

// Layer and body-type rules for which broadphase pairs exist at all.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// A touching collider pair found in the manifolds, or remembered from the last step.
struct PairState {
    uint64_t key = 0; // lower collider index in the high half
    bool trigger = false;
    bool awake = true;
    int order = 0;
    CollisionEvent ev;
};

// The broadphase leaves that touch a box, in the order a ray walk of the broadphase visits
// them. Rays inside the box (a vehicle's wheels in one substep) then test only these and meet
// the same objects in the same order as a whole walk each, for one walk instead of one per ray.
// The buffers are kept between uses.
struct RayCandidates {
    std::vector<const btDbvtNode*> leaves, stack;
    void gather(const btDbvtBroadphase& broadphase, const btVector3& lo, const btVector3& hi);
};
// Bullet's default pools (4096 manifolds and algorithms) are written page by page when a world
// is made, a few milliseconds of every start; our scenes hold a few hundred pairs, and pairs
// beyond a pool come from the heap.
inline btDefaultCollisionConstructionInfo collisionPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 1024;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return info;
}

struct WorldRec {
    WorldId id;
    WorldDesc desc;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> dyn;
    PairFilter filter;

    std::vector<BodyRec*> bodies;        // creation order
    std::vector<ColliderRec*> colliders; // creation order
    std::vector<BodyRec*> vehicles;
    std::vector<JointRec*> joints; // creation order: a chain's parents before their children
    uint32_t lastChain = 0;
    std::vector<ColliderRec*> attachedTriggers;
    // Movable bodies that may be awake: woken by a call or integrated by Bullet since the last
    // step. Only these are visited per step; a body leaves once it is asleep.
    std::vector<BodyRec*> awake;
    std::vector<BodyId> moved; // the awake list of the last step, for the scene layer
    int lastSubsteps = 0;

    std::vector<TriggerEvent> triggerEnters, triggerExits, pendingTriggerExits;
    std::vector<CollisionEvent> collisionEnters, collisionStays, collisionExits,
        pendingCollisionExits;
    std::vector<PairState> touching, found;
    RayCandidates wheelRays;

    explicit WorldRec(const WorldDesc& d);
    ~WorldRec();
    // To the state of a new world with `d`; its bodies and colliders must be gone.
    void reset(const WorldDesc& d);
};

struct PhysicsServer::Impl {
    SlotMap<WorldRec, WorldId> worlds;
    SlotMap<BodyRec, BodyId> bodies;
    SlotMap<ColliderRec, ColliderId> colliders;
    SlotMap<WheelRec, WheelId> wheels;
    SlotMap<JointRec, JointId> joints;
    std::vector<WorldId> liveWorlds;

    WorldRec& world(WorldId id) const;
    BodyRec& body(BodyId id) const;
    ColliderRec& collider(ColliderId id) const;
    WheelRec& wheel(WheelId id) const;
    // The body a collider described by `d` goes on in `w`, or none.
    BodyRec* colliderBody(const WorldRec& w, BodyId id, const ColliderDesc& d) const;

    void destroyBody(BodyRec& b);
    void destroyCollider(ColliderRec& c);
    void destroyWheel(WheelRec& w);
    void destroyJoint(JointRec& j);
};

// Joints follow their bodies' centre of mass and take part only while one side is simulated.
void refreshJoints(BodyRec& b);
// After a substep: a joint pulled apart further than the solver could hold is closed by moving
// its moving side back.
void projectJoints(WorldRec& w);

// Puts a movable body on its world's awake list.
void markAwake(BodyRec& b);

// A box whose collision margin fits inside it, however thin.
std::unique_ptr<btBoxShape> makeBox(Vec3 halfExtents);
void fitBoxMargin(btBoxShape& box, Vec3 halfExtents);

// Maps a contact's (object, child index) to the collider it touched.
ColliderRec* colliderOf(const btCollisionObject* obj, int index);

// Ray query shared by raycasts and wheels.
struct RayQueryHit {
    bool hit = false;
    btScalar fraction = 1;
    btVector3 point, normal;
    const btCollisionObject* object = nullptr;
    ColliderRec* collider = nullptr; // null outside a server world
};
RayQueryHit closestRay(const WorldRec& w, const btVector3& from, const btVector3& to,
                       const QueryFilter& f);
// The broadphase walk under every ray query: exact slab tests for boxes, Bullet for the rest.
void broadphaseRay(btBroadphaseInterface& broadphase, const btVector3& from, const btVector3& to,
                   btCollisionWorld::RayResultCallback& cb);

// closestRay over candidates gathered around the ray while the broadphase has not changed.
RayQueryHit closestRay(const RayCandidates& near, const btVector3& from, const btVector3& to,
                       const QueryFilter& f);

// Wheels: rays, suspension forces and friction rows for one substep of length h.
void prepareWheels(WorldRec& w, btScalar h);

// What the wheel model asks of the world it runs in.
struct WheelGround {
    // The nearest solid hit on the layers of `layerMask`, never the chassis itself.
    virtual RayQueryHit cast(const btVector3& from, const btVector3& to, uint32_t layerMask) = 0;
    // A dynamic body the wheel pushed down, to be woken.
    virtual void pushed(btRigidBody& ground) = 0;
    // Every ray cast until the next call lies inside the box from lo to hi.
    virtual void near(const btVector3& lo, const btVector3& hi) {
        (void)lo;
        (void)hi;
    }

  protected:
    ~WheelGround() = default;
};

// The raycast wheel model for one substep of length h on a chassis whose centre of mass sits at
// `com` in its body frame: fills the wheels' states and the friction rows of `con`.
void stepWheels(btRigidBody& chassis, const btVector3& com, const std::vector<WheelRec*>& wheels,
                WheelConstraint& con, btScalar h, WheelGround& ground);

} // namespace lh::physics
