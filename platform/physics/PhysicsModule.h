#pragma once

#include <deque>
#include <vector>

#include "platform/core/Module.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsServer.h"

namespace lh {

class Collider;
class Component;
class Rigidbody;
class SceneObject;
class WheelCollider;
struct Collision;

// The engine's physics: owns the world, keeps it in step with the physics components, moves
// bodies' objects after each step and delivers trigger and collision hooks.
//
// Components join when enabled and leave when disabled, deactivated or destroyed; the world is
// built from them lazily, before the next step or query. When a collider leaves, every pair it
// was in ends at once: sides that are still active get onTriggerExit, a deactivated or
// destroyed side gets nothing (its components are no longer running).
class PhysicsModule : public Module {
  public:
    // Layer names from the current engine's assets folder (layers.json), when it has one.
    PhysicsModule();
    explicit PhysicsModule(physics::LayerTable layers);
    ~PhysicsModule() override;

    // The current engine's physics server; throws std::logic_error when it has none.
    static PhysicsModule& current();
    static PhysicsModule* find(); // null when the current engine has none

    physics::PhysicsServer& server() { return server_; }
    physics::WorldId world() const { return world_; }
    const physics::LayerTable& layers() const { return layers_; }

    // Builds what joined or left since the last step.
    void sync();

    void join(Rigidbody& rb);
    void leave(Rigidbody& rb);
    void join(Collider& c);
    void leave(Collider& c);
    void join(WheelCollider& w);
    void leave(WheelCollider& w);
    // Pushes a velocity that game code wrote to Rigidbody::velocity into the world now.
    void applyVelocity(Rigidbody& rb);
    // Brings the world up to date for a call on `rb`: false while it is not in the world.
    bool ready(Rigidbody& rb);

    // The component behind a handle of this world; null if it has none (any more).
    Collider* collider(physics::ColliderId id) const;
    Rigidbody* rigidbody(physics::BodyId id) const;

    void fixedStep(float dt) override;
    void afterFixedStep() override;
    void componentRemoved(Component& c) override;
    void sceneUnloaded() override;

  private:
    enum class Hook { TriggerEnter, TriggerExit, CollisionEnter, CollisionStay };

    Rigidbody* bodyFor(SceneObject& o) const;
    void buildBody(Rigidbody& rb);
    void dropBody(Rigidbody& rb);
    physics::ColliderDesc describeNow(Collider& c, Rigidbody* body);
    void buildCollider(Collider& c);
    void dropCollider(Collider& c);
    void rebuildCollider(Collider& c);
    void promote(Collider& c, const physics::Pose& to);
    void buildWheel(WheelCollider& w);
    void dropWheel(WheelCollider& w);
    void prepareBody(Rigidbody& rb);
    void prepareCollider(Collider& c);
    void prepareWheel(WheelCollider& w);
    void readBody(Rigidbody& rb);
    void readWheel(WheelCollider& w);

    // What a body or collider read right after its last prepare. While it reads the same, that
    // prepare would change nothing and is skipped, so a field of props at rest costs a compare
    // each and not a walk through their links. Forgotten whenever a link is built or dropped.
    struct BodySeen {
        Rigidbody* rb = nullptr;
        SceneObject* object = nullptr;
        bool valid = false;
        uint16_t flags = 0;
        uint32_t version = 0; // own transform version, or the chain's for a kinematic body
        float mass = 0, drag = 0, angularDrag = 0;
        Vec3 centerOfMass, velocity, angularVelocity;
    };
    struct ColliderSeen {
        Collider* c = nullptr;
        SceneObject* object = nullptr;
        bool valid = false;
        bool convex = false, isTrigger = false;
        int layer = 0, shape = 0, direction = 0;
        uint32_t version = 0; // of the chain up to the root
        Vec3 center, size;
        float radius = 0, height = 0, friction = 0, bounciness = 0;
    };
    static void see(BodySeen& s);
    static bool stillSeen(const BodySeen& s);
    static void see(ColliderSeen& s);
    static bool stillSeen(const ColliderSeen& s);
    void prepareAll();

    void forgetTable(Collider& c);
    void endContacts(Collider& c);
    // A collider's user data in the world: whether it is a part of a Rigidbody.
    static constexpr uint64_t kPartOfBody = 1;
    static bool heard(uint64_t userDataA, uint64_t userDataB);
    void endPair(physics::ColliderId a, physics::ColliderId b, bool trigger, bool audible);
    void beginPair(physics::ColliderId a, physics::ColliderId b, bool trigger, bool audible,
                   const physics::CollisionEvent* ev);
    void stayPair(const physics::CollisionEvent& ev);
    void deliverEvents();
    void renewWorld();
    void deliver(Collider& self, Collider& other, Hook hook, const Collision* col);
    void deliverTo(SceneObject& target, Collider& other, Hook hook, const Collision* col);

    physics::LayerTable layers_;
    physics::PhysicsServer server_;
    physics::WorldId world_;
    std::vector<Rigidbody*> bodies_;          // joined, in joining order
    std::vector<Collider*> colliders_;        // joined, in joining order
    std::vector<WheelCollider*> wheels_;      // joined, in joining order
    std::vector<Collider*> colliderAt_;       // by handle index
    std::vector<Rigidbody*> bodyAt_;          // by handle index
    std::vector<Rigidbody*> newBodies_;       // scratch of sync
    std::vector<Rigidbody*> moved_;           // scratch of the step: bodies that were awake
    std::vector<BodySeen> bodiesSeen_;        // as bodies_
    std::vector<ColliderSeen> collidersSeen_; // as colliders_
    uint64_t relinks_ = 0;                    // joins, leaves, builds and drops so far
    uint64_t seenAt_ = ~uint64_t(0);          // relinks_ when the seen lists were last made
    std::vector<physics::ColliderId> overlapIds_;
    std::vector<physics::RayHit> rayHits_;        // scratch of Physics::raycastAll
    std::deque<std::vector<Component*>> targets_; // per dispatch depth: hooks may dispatch again
    size_t depth_ = 0;
    uint64_t steps_ = 0;
    uint64_t joins_ = 0;
    uint32_t sceneGeneration_ = 0;
    bool dirty_ = false;
    bool dispatching_ = false;
    bool worldStale_ = false;
    Vec3 gravity_{0, -9.81f, 0}; // kept when the world is rebuilt for a new scene

    friend class Physics;
};

} // namespace lh
