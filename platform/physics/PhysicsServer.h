#pragma once

// Handle-based physics over Bullet. Nothing here knows about scene objects: the scene layer keeps
// the handles in its components and maps back through the userData fields.

#include "platform/physics/PhysicsTypes.h"

#include <memory>
#include <optional>
#include <span>
#include <vector>

class btDiscreteDynamicsWorld;

namespace lh::physics {

struct WorldDesc {
    Vec3 gravity{0, -9.81f, 0};  ///< m/s²
    float fixedTimeStep = 0.02f; ///< s, used by step() without an argument
    /// Longest internal substep, s. A step of dt runs ceil(dt / maxSubstep) equal substeps, so
    /// the default 0.02 s step runs 2 substeps of 10 ms. Measured on the reference truck: it is
    /// stable at one 20 ms substep too, but two cut the landing overshoot after a 2 m drop by
    /// ~13% and cast the wheel rays every 25 cm instead of 50 cm at 90 km/h, for ~1.6x the cost;
    /// four gained nothing more measurable.
    float maxSubstep = 0.01f;
    int solverIterations = 10;
    CollisionMatrix layers;
    /// Events of each kind kept without reallocating.
    int eventCapacity = 256;
};

enum class BodyType : uint8_t { Static, Kinematic, Dynamic };

// How addForce/addTorque interpret their vector (per fixed step of length dt).
enum class ForceMode : uint8_t {
    Force,          ///< N (N·m), applied over the next step
    Acceleration,   ///< m/s² (rad/s²), mass ignored, applied over the next step
    Impulse,        ///< N·s (N·m·s), applied at once
    VelocityChange, ///< m/s (rad/s), mass ignored, applied at once
};

struct BodyDesc {
    BodyType type = BodyType::Dynamic;
    Pose pose;                 ///< pose of the body origin (not of the centre of mass)
    float mass = 1;            ///< kg, > 0 for a dynamic body
    Vec3 centerOfMass;         ///< m, in the body frame
    Vec3 inertia;              ///< kg·m², principal moments; zero = from the colliders' bounds
    Vec3 linearVelocity;       ///< m/s
    Vec3 angularVelocity;      ///< rad/s
    float drag = 0;            ///< 1/s: v *= 1 / (1 + drag * h) every substep of length h
    float angularDrag = 0.05f; ///< 1/s, same rule for the angular velocity
    bool useGravity = true;
    Axes freezeRotation; ///< world axes the body may not rotate about
    Axes freezePosition; ///< world axes the body may not move along
    /// Sweeps a sphere along fast motion so thin ground is not skipped. Bullet clamps only
    /// convex shapes: it works for a body with one collider at its origin and no COM offset.
    bool continuousCollision = false;
    float ccdMotionThreshold = 0; ///< m moved per substep before CCD starts; 0 = from the colliders
    float ccdSweptSphereRadius = 0; ///< m; 0 = from the colliders
    bool allowSleep = true;
    uint64_t userData = 0;
};

enum class ShapeType : uint8_t { Box, Sphere, Capsule, TriangleMesh, ConvexMesh };

struct ColliderDesc {
    ShapeType shape = ShapeType::Box;
    Vec3 halfExtents{0.5f, 0.5f, 0.5f}; ///< m, box
    float radius = 0.5f;                ///< m, sphere and capsule
    float height = 2;                   ///< m, capsule end to end (caps included)
    int axis = 1;                       ///< capsule axis: 0 x, 1 y, 2 z
    std::vector<Vec3> points;           ///< m, mesh vertices or convex hull points
    std::vector<uint32_t> indices;      ///< triangle mesh, three per triangle
    /// Pose relative to the body origin; for a collider without a body, its world pose.
    Pose pose;
    bool isTrigger = false;
    bool enabled = true;
    /// Collisions filter per body (the union of its colliders' layers); queries filter per
    /// collider.
    int layer = 0;
    /// A body uses its first solid collider's friction and restitution for all of them.
    float friction = 0.6f;
    float restitution = 0;
    uint64_t userData = 0;

    static ColliderDesc box(Vec3 halfExtents);
    static ColliderDesc sphere(float radius);
    static ColliderDesc capsule(float radius, float height, int axis = 1);
    static ColliderDesc triangleMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices);
    static ColliderDesc convexMesh(std::vector<Vec3> points);
    ColliderDesc& at(Pose p) { return pose = p, *this; }
    ColliderDesc& at(Vec3 position) { return pose.position = position, *this; }
    ColliderDesc& onLayer(int l) { return layer = l, *this; }
    ColliderDesc& trigger(bool t = true) { return isTrigger = t, *this; }
};

struct QueryFilter {
    uint32_t layerMask = kAllLayers;
    bool hitTriggers = false;
    BodyId ignoreBody; ///< e.g. the vehicle's own chassis for its wheel rays
};

struct RayHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0; ///< m from the origin along the direction
    ColliderId collider;
    BodyId body; ///< null for a collider without a body
    uint64_t colliderUserData = 0;
};

struct TriggerEvent {
    ColliderId trigger, other;
    BodyId triggerBody, otherBody;
    uint64_t triggerUserData = 0, otherUserData = 0;
};

struct ContactPoint {
    Vec3 point;           ///< on b's surface
    Vec3 normal;          ///< from b towards a
    float separation = 0; ///< m, negative when penetrating
};

struct CollisionEvent {
    ColliderId a, b; ///< a has the lower handle index
    BodyId bodyA, bodyB;
    uint64_t userDataA = 0, userDataB = 0;
    /// Velocity of b relative to a at the first contact point, taken at the start of the step
    /// (so an enter event carries the impact speed).
    Vec3 relativeVelocity;
    int pointCount = 0;
    ContactPoint points[4];
};

struct WheelDesc {
    Vec3 attachment;                   ///< m, top of the suspension in the body frame
    Vec3 direction{0, -1, 0};          ///< suspension direction (down) in the body frame
    Vec3 axle{1, 0, 0};                ///< rolling axis in the body frame
    float radius = 0.5f;               ///< m
    float suspensionRestLength = 0.5f; ///< m, attachment to wheel centre when fully extended
    float suspensionTravel = 0.3f;     ///< m the wheel can rise from full extension
    float stiffness = 100000;          ///< N/m
    float damping = 8000;              ///< N·s/m
    float forwardFriction = 1.0f;      ///< grip coefficient along the tyre
    float sidewaysFriction = 1.0f;     ///< grip coefficient across the tyre
    float rollingResistance = 0.012f;  ///< fraction of the load resisting rolling
    uint32_t layerMask = kAllLayers;   ///< what the wheel can stand on
};

struct WheelState {
    bool grounded = false;
    Vec3 point, normal; ///< ground contact
    ColliderId collider;
    BodyId groundBody;
    float suspensionLength = 0; ///< m, attachment to wheel centre
    float load = 0;             ///< N, suspension force
    float forwardSpeed = 0;     ///< m/s of the tyre over the ground along its heading
    float sidewaysSpeed = 0;    ///< m/s across it
    float rpm = 0;
    Pose pose; ///< world pose of the wheel centre, spin and steer included
};

enum class JointType : uint8_t {
    ConeTwist, ///< ball and socket: swing across `axis` two ways and twist about it, each limited
    Hinge,     ///< one turn about `axis`
};

// A joint between two bodies, described in the world as they stand when it is made. The bodies
// keep that relative pose at the pivot. Bodies of one chain of joints never collide with each
// other. After each substep a joint pulled more than 1 cm apart is closed by moving `body`.
struct JointDesc {
    JointType type = JointType::ConeTwist;
    BodyId body;            ///< the moving side (a child bone)
    BodyId connectedBody;   ///< the side it hangs on (its parent)
    Vec3 pivot;             ///< m, world
    Vec3 axis{1, 0, 0};     ///< world: the twist axis, or the hinge's axis
    Vec3 normal{0, 1, 0};   ///< world, across `axis`: swing 1 turns about it; a hinge's zero
    float twistLimit = 20;  ///< deg either way about `axis` (cone twist)
    float swingLimit1 = 30; ///< deg either way about `normal` (cone twist)
    float swingLimit2 = 30; ///< deg either way about axis x normal (cone twist)
    float swingCentre = 0;  ///< deg the range about `normal` is centred on (cone twist)
    float lowerLimit = 0;   ///< deg about `axis` from the pose it is made in (hinge)
    float upperLimit = 90;  ///< deg (hinge)
    float friction = 0;     ///< N·m resisting the turn about each axis
};

class PhysicsServer {
  public:
    PhysicsServer();
    ~PhysicsServer();
    PhysicsServer(const PhysicsServer&) = delete;
    PhysicsServer& operator=(const PhysicsServer&) = delete;

    // Worlds. Destroying a world destroys everything in it.
    WorldId createWorld(const WorldDesc& desc = {});
    void destroyWorld(WorldId w);
    // Empties a world and gives it `desc`, as good as a new one but without building Bullet's
    // world again (which costs milliseconds).
    void resetWorld(WorldId w, const WorldDesc& desc = {});
    bool isValid(WorldId w) const;
    void setGravity(WorldId w, Vec3 g);
    Vec3 gravity(WorldId w) const;
    void setLayersCollide(WorldId w, int a, int b, bool collide);
    bool layersCollide(WorldId w, int a, int b) const;
    // Advances by the world's fixedTimeStep, or by dt (> 0; e.g. shorter in slow motion).
    void step(WorldId w);
    void step(WorldId w, float dt);
    int lastSubstepCount(WorldId w) const;

    // Events of the last step. Exits caused by removing or disabling a collider between steps
    // come with the next step. Valid until the next step.
    std::span<const TriggerEvent> triggerEnters(WorldId w) const;
    std::span<const TriggerEvent> triggerExits(WorldId w) const;
    std::span<const CollisionEvent> collisionEnters(WorldId w) const;
    std::span<const CollisionEvent> collisionStays(WorldId w) const;
    std::span<const CollisionEvent> collisionExits(WorldId w) const;
    // Bodies that were awake in the last step: moved, slowed or fell asleep. Sleeping and static
    // bodies are not in it, so the scene layer need not visit them.
    std::span<const BodyId> movedBodies(WorldId w) const;

    // Bodies.
    BodyId createBody(WorldId w, const BodyDesc& desc);
    void destroyBody(BodyId b);
    bool isValid(BodyId b) const;
    BodyType bodyType(BodyId b) const;
    Pose pose(BodyId b) const;
    void setPose(BodyId b, const Pose& p); // teleport
    // Kinematic bodies: reach `target` at the end of the next step, pushing what is in the way.
    void moveKinematic(BodyId b, const Pose& target);
    Vec3 linearVelocity(BodyId b) const;
    void setLinearVelocity(BodyId b, Vec3 v);
    Vec3 angularVelocity(BodyId b) const;
    void setAngularVelocity(BodyId b, Vec3 w);
    Vec3 pointVelocity(BodyId b, Vec3 worldPoint) const;
    float mass(BodyId b) const;
    void setMass(BodyId b, float kg);
    Vec3 centerOfMass(BodyId b) const; // body frame
    void setCenterOfMass(BodyId b, Vec3 local);
    void setDrag(BodyId b, float drag);
    void setAngularDrag(BodyId b, float drag);
    float drag(BodyId b) const;
    float angularDrag(BodyId b) const;
    // Dynamic <-> kinematic at run time; a kinematic body stays where it is put.
    void setKinematic(BodyId b, bool kinematic);
    bool isKinematic(BodyId b) const;
    void setUseGravity(BodyId b, bool on);
    bool usesGravity(BodyId b) const;
    void setFreezeRotation(BodyId b, Axes axes);
    void setFreezePosition(BodyId b, Axes axes);
    void setContinuousCollision(BodyId b, bool on, float motionThreshold = 0,
                                float sweptSphereRadius = 0);
    void addForce(BodyId b, Vec3 f, ForceMode mode = ForceMode::Force);
    void addTorque(BodyId b, Vec3 t, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(BodyId b, Vec3 f, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    bool isSleeping(BodyId b) const;
    void wakeUp(BodyId b);
    void sleep(BodyId b);
    uint64_t userData(BodyId b) const;
    void setUserData(BodyId b, uint64_t data);
    WorldId bodyWorld(BodyId b) const;

    // Colliders. With a null body the collider is static and desc.pose is its world pose.
    ColliderId createCollider(WorldId w, const ColliderDesc& desc, BodyId body = {});
    void destroyCollider(ColliderId c);
    // Gives a collider a new shape, pose and body (none: static, desc.pose in the world) keeping
    // its handle and its touching pairs: a pair it is still in goes on without exit and enter,
    // one it left ends with the next step. Throws PhysicsError, changing nothing, for values the
    // world refuses.
    void rebuildCollider(ColliderId c, const ColliderDesc& desc, BodyId body = {});
    // The trigger pairs `c` is in as of the last step, as their events, into `out` (cleared).
    size_t touchingTriggers(ColliderId c, std::vector<TriggerEvent>& out) const;
    bool isValid(ColliderId c) const;
    void setEnabled(ColliderId c, bool on);
    bool isEnabled(ColliderId c) const;
    void setTrigger(ColliderId c, bool trigger);
    bool isTrigger(ColliderId c) const;
    void setLayer(ColliderId c, int layer);
    int layer(ColliderId c) const;
    BodyId colliderBody(ColliderId c) const;
    Pose colliderPose(ColliderId c) const; // world
    // Moves a collider within its body (or, without one, in the world) in place: its shape and
    // its contacts stay.
    void setColliderPose(ColliderId c, const Pose& p);
    uint64_t userData(ColliderId c) const;
    void setUserData(ColliderId c, uint64_t data);

    // Queries. Directions need not be unit length.
    std::optional<RayHit> raycast(WorldId w, Vec3 origin, Vec3 direction, float maxDistance,
                                  const QueryFilter& f = {}) const;
    // Every collider hit (nearest hit of each), nearest first, into `out` (cleared).
    size_t raycastAll(WorldId w, Vec3 origin, Vec3 direction, float maxDistance,
                      std::vector<RayHit>& out, const QueryFilter& f = {}) const;
    std::optional<RayHit> linecast(WorldId w, Vec3 from, Vec3 to, const QueryFilter& f = {}) const;
    // Colliders touching the box, in handle order, into `out` (cleared).
    size_t overlapBox(WorldId w, Vec3 center, Vec3 halfExtents, Quat rotation,
                      std::vector<ColliderId>& out, const QueryFilter& f = {}) const;
    std::optional<RayHit> sphereCast(WorldId w, Vec3 origin, float radius, Vec3 direction,
                                     float maxDistance, const QueryFilter& f = {}) const;

    // Raycast wheels on a dynamic body. Steer in degrees (positive turns right), torques in N·m.
    // Each substep a wheel casts a ray along its suspension (never hitting its own body); the
    // spring-damper and the motor push the chassis as forces at the contact; sideways grip,
    // brake and rolling resistance are velocity rows in Bullet's solver bounded by grip × load,
    // so a braked wheel holds exactly on a slope. The spring's reaction pushes a dynamic ground
    // body; the tyre's friction reaction does not.
    WheelId addWheel(BodyId b, const WheelDesc& desc);
    void removeWheel(WheelId wh);
    bool isValid(WheelId wh) const;
    void setSteerAngle(WheelId wh, float degrees);
    void setMotorTorque(WheelId wh, float nm);
    void setBrakeTorque(WheelId wh, float nm);
    float steerAngle(WheelId wh) const;
    float motorTorque(WheelId wh) const;
    float brakeTorque(WheelId wh) const;
    const WheelState& wheelState(WheelId wh) const;

    // Joints (Joints.cpp). Destroying either body destroys the joint. Throws PhysicsError for
    // bad values, the same body twice, or bodies of different worlds.
    JointId createJoint(const JointDesc& desc);
    void destroyJoint(JointId j);
    bool isValid(JointId j) const;
    // How far the two sides' pivots have drifted apart, m (0 for a joint that holds).
    float jointSeparation(JointId j) const;

    // The Bullet world behind a world, for benchmarks that compare with raw Bullet.
    btDiscreteDynamicsWorld& bulletWorld(WorldId w) const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

} // namespace lh::physics
