/*
 * Keeps scene components and the physics world in step. Joining or leaving edits lists of bodies,
 * colliders and wheels and marks them dirty; sync() later turns the joined ones into world objects
 * and stores the handles in each component's link. fixedStep() syncs, sends the values game code
 * has changed, steps the world and writes poses and velocities back to the objects.
 * afterFixedStep() then turns the world's event lists into component hooks, so it belongs after
 * the step. The links also hold the last values sent, and change detection compares against those.
 */
#include "platform/physics/PhysicsModule.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/scene/SceneLibrary.h"

namespace lh {

using physics::BodyId;
using physics::ColliderId;
using physics::PhysicsError;
using physics::Pose;

namespace {

// A kinematic move longer than this in one step is a jump (teleport), not a sweep that would
// fling whatever lies on the way.
constexpr float kJumpDistance = 2; // m

// Exact comparison with no tolerance, so the smallest edit counts as a change. A NaN is unequal
// even to itself and therefore reads as changed on each comparison.
bool same(Vec3 a, Vec3 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
bool same(Quat a, Quat b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
bool same(const Pose& a, const Pose& b) {
    return same(a.position, b.position) && same(a.rotation, b.rotation);
}

// Not normalised: compared as is to notice a move; the world normalises what it is given.
Pose worldPose(const SceneObject& o, Vec3 point) {
    return {o.transformPoint(point), o.rotation()};
}

// The pose of a point of `o` in the frame of `body` (`o` or an ancestor), from local
// transforms only: the body's own motion must not read as the part moving.
Pose poseInBody(const SceneObject& o, Vec3 point, const SceneObject& body) {
    // Each turn takes p and r from the frame of x into that of its parent. Point (1,0,0) on an
    // unrotated child at (0,2,0) with scale 2 becomes (0,2,0) + (2,0,0) = (2,2,0).
    Vec3 p = point;
    Quat r;
    for (const SceneObject* x = &o; x && x != &body; x = x->parent()) {
        p = x->localPosition() + x->localRotation() * scale(x->localScale(), p);
        r = x->localRotation() * r;
    }
    // The pose given to the world for a body has no scale, so the body's own scale goes into the
    // offset here: with a body scale of 3, (2,2,0) becomes (6,6,0). When `o` is the body the loop
    // does nothing and just this scaling applies.
    return {scale(body.lossyScale(), p), r};
}

// Changes whenever an object from `o` up to (not including) `stop` changes its transform or
// parent, as every such change counts up that object's version.
uint32_t chainVersion(const SceneObject& o, const SceneObject* stop) {
    // The multiplication makes the level at which a version stands matter, and the + 1 makes a
    // level with version 0 count as well. Two levels at version 0 give 1, then 0x9E3779B1 + 1.
    // Unsigned overflow simply wraps. When `o` is `stop` the result is 0.
    uint32_t v = 0;
    for (const SceneObject* x = &o; x && x != stop; x = x->parent())
        v = v * 0x9E3779B1u + x->transformVersion() + 1;
    return v;
}

// The shape values a collider was built from, scale aside.
bool fieldsChanged(const Collider& c, const Collider::Link& l) {
    // The trigger flag and the layer are left out on purpose: prepareCollider applies those two in
    // place, while a difference found here leads to a full rebuild of the shape.
    return l.shape != c.shape || !same(l.center, c.center) || !same(l.size, c.size) ||
           l.radius != c.radius || l.height != c.height || l.direction != c.direction ||
           l.convex != c.convex || l.friction != c.friction || l.bounciness != c.bounciness;
}

std::string where(const Component& c) {
    return c.type().name + " on \"" + c.object().path() + "\"";
}

// To be called after the module itself has read or written the object's transform; otherwise
// prepareBody would take that write for a teleport by game code.
void rememberTransform(Rigidbody::Link& l, const SceneObject& o) {
    l.transformVersion = o.transformVersion();
}

// Taken before the description goes to the world, so it also exists for a shape that was refused.
// prepareCollider compares against it to see whether a failed collider has been edited since.
void snapshotShape(const Collider& c, Collider::Link& l) {
    l.shape = c.shape;
    l.center = c.center;
    l.size = c.size;
    l.radius = c.radius;
    l.height = c.height;
    l.direction = c.direction;
    l.convex = c.convex;
    l.friction = c.friction;
    l.bounciness = c.bounciness;
    l.isTrigger = c.isTrigger;
    l.layer = c.object().layer;
    l.scale = c.object().lossyScale();
    l.worldVersion = chainVersion(c.object(), nullptr);
}

// The caller passes the object's current world scale, so a scale change on a parent is noticed
// too, although no field of the collider has changed.
bool shapeChanged(const Collider& c, const Collider::Link& l, Vec3 objectScale) {
    return fieldsChanged(c, l) || !same(l.scale, objectScale);
}

// Turns NaN and both infinities into 0, so a bad number computed by game code does not reach the
// simulation.
float finiteOr0(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

// Tables are indexed by the handle's index, with null in the gaps. Storing index 5 in a table of 3
// grows it to 6 entries. A reused index overwrites the old entry, which is why lookups compare the
// whole handle.
template <class T> void put(std::vector<T*>& table, uint32_t index, T* value) {
    if (index >= table.size()) table.resize(index + 1, nullptr);
    table[index] = value;
}

// The event is told from the side of its first collider. For the other side the relative velocity
// and the normals are negated: (0,-3,0) for a reads as (0,3,0) for b. At most four points are
// copied.
Collision collisionFor(const physics::CollisionEvent& e, bool sideA, Collider& other) {
    Collision c;
    c.collider = &other;
    c.rigidbody = other.attachedRigidbody();
    c.relativeVelocity = sideA ? e.relativeVelocity : -e.relativeVelocity;
    c.contactCount = e.pointCount;
    for (int i = 0; i < e.pointCount && i < 4; ++i) {
        c.contacts[i] = e.points[i];
        if (!sideA) c.contacts[i].normal = -c.contacts[i].normal;
    }
    return c;
}

// Falls back to a default table when there is no engine or no layer file. A file that fails to
// load is logged and treated the same way, so constructing the module does not fail over it.
physics::LayerTable assetLayers() {
    if (!Engine::exists()) return {};
    std::string path = Engine::current().library().assetsDir() + "/layers.json";
    if (!std::filesystem::exists(path)) return {};
    try {
        return physics::LayerTable::load(path);
    } catch (const PhysicsError& e) {
        Log::error(path + ": " + e.what());
        return {};
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Module

PhysicsModule::PhysicsModule() : PhysicsModule(assetLayers()) {}

// The layer table is kept as well as handed to the world, because renewWorld and buildWheel read
// its collision rows again later. The reserves just avoid early growth during steps.
PhysicsModule::PhysicsModule(physics::LayerTable layers) : layers_(std::move(layers)) {
    physics::WorldDesc d;
    d.layers = layers_.collisions();
    world_ = server_.createWorld(d);
    newBodies_.reserve(16);
    moved_.reserve(64);
    overlapIds_.reserve(64);
}

PhysicsModule::~PhysicsModule() {
    // Components outliving the module must not reach into its world.
    for (Rigidbody* rb : bodies_)
        rb->link = {};
    for (Collider* c : colliders_)
        c->link = {};
    for (WheelCollider* w : wheels_)
        w->link = {};
}

// For callers that cannot work without physics; those that can should use find(), which returns
// null instead of throwing.
PhysicsModule& PhysicsModule::current() {
    PhysicsModule* m = find();
    if (!m) throw std::logic_error("the engine has no physics server (not built by the bootstrap)");
    return *m;
}

PhysicsModule* PhysicsModule::find() {
    return Engine::exists() ? Engine::current().servers().physics : nullptr;
}

// Comparing the whole handle, not just the index, makes a stale id return null even when its slot
// has a new owner. Event delivery relies on this, as a hook may remove a collider that later
// events still name.
Collider* PhysicsModule::collider(ColliderId id) const {
    if (id.index >= colliderAt_.size()) return nullptr;
    Collider* c = colliderAt_[id.index];
    return c && c->link.id == id ? c : nullptr;
}

// Same check as for colliders. Null is a normal answer here: the private bodies that promote()
// creates are not entered in the table.
Rigidbody* PhysicsModule::rigidbody(BodyId id) const {
    if (id.index >= bodyAt_.size()) return nullptr;
    Rigidbody* b = bodyAt_[id.index];
    return b && b->link.id == id ? b : nullptr;
}

// Takes the nearest body upwards that exists in the world. A Rigidbody that is not built yet or
// was refused has no id and is passed over, so its colliders attach further up or become static.
Rigidbody* PhysicsModule::bodyFor(SceneObject& o) const {
    for (SceneObject* x = &o; x; x = x->parent())
        if (Rigidbody* rb = x->getComponent<Rigidbody>(); rb && rb->link.id) return rb;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Joining and leaving

void PhysicsModule::join(Rigidbody& rb) {
    // Counted even when the call changes nothing else. A new value of relinks_ makes prepareAll
    // collect its lists again, so they do not keep pointers to components that have left.
    ++relinks_;
    if (rb.link.joined) return;
    rb.link.joined = true;
    // Joining again gives a body that the world refused earlier another attempt; sync() skips it
    // as long as this flag is set.
    rb.link.failed = false;
    rb.link.order = ++joins_;
    bodies_.push_back(&rb);
    dirty_ = true;
}

void PhysicsModule::leave(Rigidbody& rb) {
    ++relinks_;
    if (!rb.link.joined) return;
    rb.link.joined = false;
    // The body leaves the list before dropBody() rebuilds its colliders and sets dirty_, so a
    // later sync() does not build it again.
    std::erase(bodies_, &rb);
    if (rb.link.id) dropBody(rb);
    dirty_ = true; // its colliders become static or join a body further up
}

void PhysicsModule::join(Collider& c) {
    ++relinks_;
    if (c.link.joined) return;
    c.link.joined = true;
    c.link.failed = false;
    colliders_.push_back(&c);
    dirty_ = true;
}

// The order matters. The flag and the list are updated first because endContacts runs game hooks,
// which may join the collider again. The world's collider is dropped last because endContacts
// needs its id to find the touching triggers.
void PhysicsModule::leave(Collider& c) {
    ++relinks_;
    if (!c.link.joined) return;
    c.link.joined = false;
    std::erase(colliders_, &c);
    endContacts(c);
    dropCollider(c); // if an exit hook brought it back, the next sync builds it again
}

// relinks_ is not counted here, since wheels are walked directly from their own list and have no
// entry in the lists prepareAll keeps.
void PhysicsModule::join(WheelCollider& w) {
    if (w.link.joined) return;
    w.link.joined = true;
    w.link.failed = false;
    wheels_.push_back(&w);
    dirty_ = true;
}

void PhysicsModule::leave(WheelCollider& w) {
    if (!w.link.joined) return;
    w.link.joined = false;
    std::erase(wheels_, &w);
    dropWheel(w);
}

void PhysicsModule::componentRemoved(Component& c) {
    // Normally they left when disabled; this covers components destroyed while never enabled.
    if (auto* col = dynamic_cast<Collider*>(&c))
        leave(*col);
    else if (auto* rb = dynamic_cast<Rigidbody*>(&c))
        leave(*rb);
    else if (auto* w = dynamic_cast<WheelCollider*>(&c))
        leave(*w);
}

// The links are reset without destroying objects one by one, because the whole world is replaced
// afterwards. The new scene generation tells a delivery in progress to stop.
void PhysicsModule::sceneUnloaded() {
    ++relinks_;
    ++sceneGeneration_;
    for (Rigidbody* rb : bodies_)
        rb->link = {};
    for (Collider* c : colliders_)
        c->link = {};
    for (WheelCollider* w : wheels_)
        w->link = {};
    bodies_.clear();
    colliders_.clear();
    wheels_.clear();
    // With the tables empty, any id still held by an old event resolves to null.
    colliderAt_.clear();
    bodyAt_.clear();
    dirty_ = false;
    // A fresh world, so a scene plays the same whatever came before it; not while its events
    // are being delivered.
    if (dispatching_)
        worldStale_ = true;
    else
        renewWorld();
}

// The world's handle stays in use; its contents start again. Gravity and layer collisions are
// passed in once more, so a gravity set earlier outlives the scene change.
void PhysicsModule::renewWorld() {
    worldStale_ = false;
    physics::WorldDesc d;
    d.gravity = gravity_;
    d.layers = layers_.collisions();
    server_.resetWorld(world_, d);
}

// ---------------------------------------------------------------------------------------------
// Building

void PhysicsModule::sync() {
    // Bodies come first, then colliders, then wheels, because the latter two look for a body that
    // already has an id. The flag is cleared before the work, so a change made by a hook during
    // the pass is left for the next sync.
    if (!dirty_) return;
    dirty_ = false;
    newBodies_.clear();
    for (Rigidbody* rb : bodies_)
        if (!rb->link.id && !rb->link.failed) {
            buildBody(*rb);
            if (rb->link.id) newBodies_.push_back(rb);
        }
    for (Collider* c : colliders_) {
        if (c->link.failed) continue;
        // Still attached to the right body, or still static with none above it. Otherwise a body
        // was added or removed on the way up, and the collider is moved over with its handle
        // intact.
        if (c->link.id && bodyFor(c->object()) == c->link.body) continue;
        if (c->link.id)
            rebuildCollider(*c);
        else
            buildCollider(*c);
    }
    for (WheelCollider* w : wheels_) {
        if (w->link.failed) continue;
        // Unlike a collider, a wheel that belongs to another body is removed and added anew.
        if (w->link.id && bodyFor(w->object()) == w->link.body) continue;
        dropWheel(*w);
        buildWheel(*w);
    }
    // Asleep only once its shape is complete: adding colliders wakes a body.
    for (Rigidbody* rb : newBodies_)
        if (rb->sleeping) server_.sleep(rb->link.id);
}

void PhysicsModule::buildBody(Rigidbody& rb) {
    ++relinks_;
    SceneObject& o = rb.object();
    physics::BodyDesc d;
    // The world gets a unit rotation. The same normalised pose is remembered below, so that later
    // comparisons are like with like.
    d.pose = {o.position(), o.rotation().normalized()};
    d.mass = rb.mass;
    d.centerOfMass = rb.centerOfMass;
    d.linearVelocity = rb.velocity;
    d.angularVelocity = rb.angularVelocity;
    d.drag = rb.drag;
    d.angularDrag = rb.angularDrag;
    d.useGravity = rb.useGravity;
    d.freezePosition = {rb.freezePositionX, rb.freezePositionY, rb.freezePositionZ};
    d.freezeRotation = {rb.freezeRotationX, rb.freezeRotationY, rb.freezeRotationZ};
    d.continuousCollision = rb.continuousCollision;
    Rigidbody::Link& l = rb.link;
    // The body may already exist when setKinematic throws, so the handler destroys it if an id was
    // set. The failed flag then keeps sync() from trying and logging again until the component
    // rejoins.
    try {
        l.id = server_.createBody(world_, d);
        if (rb.isKinematic) server_.setKinematic(l.id, true);
    } catch (const PhysicsError& e) {
        Log::error(where(rb) + ": " + e.what());
        if (l.id) server_.destroyBody(l.id);
        l.id = {};
        l.failed = true;
        return;
    }
    put(bodyAt_, l.id.index, &rb);
    l.pose = d.pose;
    // The starting pose counts as the last target, so a kinematic body that has not been moved
    // gets no move command in its first step.
    l.kinematicTarget = d.pose;
    l.velocity = rb.velocity;
    l.angularVelocity = rb.angularVelocity;
    l.mass = rb.mass;
    l.drag = rb.drag;
    l.angularDrag = rb.angularDrag;
    l.useGravity = rb.useGravity;
    l.isKinematic = rb.isKinematic;
    l.continuousCollision = rb.continuousCollision;
    l.freezePosition = d.freezePosition;
    l.freezeRotation = d.freezeRotation;
    l.centerOfMass = rb.centerOfMass;
    rememberTransform(l, o);
}

void PhysicsModule::dropBody(Rigidbody& rb) {
    ++relinks_;
    // Its colliders become static or parts of a body further up, keeping their pairs; the world
    // takes its wheels with it, built again next sync.
    BodyId id = rb.link.id;
    // The id is cleared in the table and in the link before the colliders are rebuilt. bodyFor()
    // then passes this body over and finds the next one up, or none. The world's body is destroyed
    // last, once its colliders have been moved off it.
    if (id.index < bodyAt_.size()) bodyAt_[id.index] = nullptr;
    rb.link.id = {};
    for (Collider* c : colliders_)
        if (c->link.body == &rb) rebuildCollider(*c);
    for (WheelCollider* w : wheels_)
        if (w->link.body == &rb) {
            w->link.id = {};
            w->link.body = nullptr;
        }
    server_.destroyBody(id);
    dirty_ = true;
}

// The collider as it stands now, and the versions it was read at.
physics::ColliderDesc PhysicsModule::describeNow(Collider& c, Rigidbody* body) {
    SceneObject& o = c.object();
    snapshotShape(c, c.link);
    // Covers just the objects between the collider and its body. For a collider on the body's own
    // object this is 0 and stays so while it remains there.
    c.link.chainVersion = chainVersion(o, body ? &body->object() : nullptr);
    physics::ColliderDesc d = c.describe(o.lossyScale());
    d.pose = body ? poseInBody(o, c.center, body->object()) : worldPose(o, c.center);
    // The mark travels with the collider into the world's events, where heard() reads it to drop
    // pairs of two static colliders.
    d.userData = body ? kPartOfBody : 0;
    return d;
}

// Without a body above it the collider is created static, with a world pose; with one, the pose is
// in the body's frame. If the world refuses it, the snapshot stays in the link, and
// prepareCollider tries again once a shape value or the scale differs.
void PhysicsModule::buildCollider(Collider& c) {
    ++relinks_;
    Rigidbody* body = bodyFor(c.object());
    Collider::Link& l = c.link;
    try {
        physics::ColliderDesc d = describeNow(c, body);
        l.id = server_.createCollider(world_, d, body ? body->link.id : BodyId{});
        l.pose = d.pose;
    } catch (const PhysicsError& e) {
        Log::error(where(c) + ": " + e.what());
        l.id = {};
        l.failed = true;
        return;
    }
    l.body = body;
    put(colliderAt_, l.id.index, &c);
}

// Also clears the private body that promote() may have made, after the collider that sits on it.
// Calling it for a collider without an id is harmless, as each handle is tested first.
void PhysicsModule::dropCollider(Collider& c) {
    ++relinks_;
    Collider::Link& l = c.link;
    if (l.id) {
        forgetTable(c);
        server_.destroyCollider(l.id);
    }
    if (l.ownBody) server_.destroyBody(l.ownBody);
    l.id = {};
    l.ownBody = {};
    l.body = nullptr;
}

// In place: the handle and the pairs stay, so nothing reads as leaving and coming back.
void PhysicsModule::rebuildCollider(Collider& c) {
    ++relinks_;
    Rigidbody* body = bodyFor(c.object());
    Collider::Link& l = c.link;
    try {
        physics::ColliderDesc d = describeNow(c, body);
        server_.rebuildCollider(l.id, d, body ? body->link.id : BodyId{});
        l.pose = d.pose;
    } catch (const PhysicsError& e) {
        Log::error(where(c) + ": " + e.what());
        // Touching triggers hear their exit while the id still resolves; after dropCollider the
        // pairs could no longer be found.
        endContacts(c);
        dropCollider(c);
        l.failed = true;
        return;
    }
    l.body = body;
    // The private body goes after the collider has been attached elsewhere. A collider that is
    // static again gets a new one from promote() when it next moves.
    if (l.ownBody) server_.destroyBody(l.ownBody);
    l.ownBody = {};
}

// A static collider that moves gets a kinematic body of its own, so it sweeps (carrying and
// pushing bodies) instead of jumping.
void PhysicsModule::promote(Collider& c, const Pose& to) {
    ++relinks_;
    Collider::Link& l = c.link;
    // The new body starts where the collider was, not where it is going, so that the move below is
    // a real motion with a speed.
    Pose from = l.pose;
    BodyId own;
    try {
        physics::BodyDesc bd;
        bd.pose = from;
        bd.useGravity = false;
        own = server_.createBody(world_, bd);
        server_.setKinematic(own, true);
        // The body stands at the collider's world pose, centre included, so no world pose is put
        // into the description here; doing so would count the offset twice.
        server_.rebuildCollider(l.id, c.describe(c.object().lossyScale()), own);
    } catch (const PhysicsError& e) {
        Log::error(where(c) + ": " + e.what());
        if (own) server_.destroyBody(own);
        endContacts(c);
        dropCollider(c);
        l.failed = true;
        return;
    }
    l.ownBody = own;
    // A move from x = 0 to x = 1.5 is swept through the step and can push bodies; one from 0 to 3
    // is more than 2 m and places the body directly.
    if (distance(from.position, to.position) > kJumpDistance)
        server_.setPose(l.ownBody, to);
    else
        server_.moveKinematic(l.ownBody, to);
    l.pose = to;
}

void PhysicsModule::buildWheel(WheelCollider& w) {
    SceneObject& o = w.object();
    Rigidbody* body = bodyFor(o);
    if (!body) {
        // A body that has not joined yet is waited for; none at all is a mistake.
        if (!o.getComponentInParent<Rigidbody>()) {
            // Marked as failed so the mistake is logged once and not at each sync. In the waiting
            // case nothing is marked, and the joining body sets dirty_, which brings the wheel
            // back here.
            Log::error(where(w) + ": no Rigidbody on its object or a parent");
            w.link.failed = true;
        }
        return;
    }
    try {
        physics::WheelDesc d = w.describe(poseInBody(o, w.center, body->object()));
        // A wheel stands on what its body's layer collides with.
        d.layerMask = layers_.collisions().row(body->object().layer);
        w.link.id = server_.addWheel(body->link.id, d);
    } catch (const PhysicsError& e) {
        Log::error(where(w) + ": " + e.what());
        w.link.failed = true;
        return;
    }
    w.link.body = body;
}

// Clears the link even without an id, so sync() can call it before each build.
void PhysicsModule::dropWheel(WheelCollider& w) {
    if (w.link.id) server_.removeWheel(w.link.id);
    w.link.id = {};
    w.link.body = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Stepping

bool PhysicsModule::ready(Rigidbody& rb) {
    // Builds pending components at once, so a force can act on a body that joined in the same
    // frame. False means the body has not joined or the world refused it, and the caller has
    // nothing to act on.
    if (!rb.link.joined) return false;
    sync();
    if (!rb.link.id) return false;
    applyVelocity(rb); // a velocity written just before a force is not lost
    return true;
}

// Compares with the last velocity read or sent, so an untouched one is not sent back to the world.
// Kinematic bodies are left out, as their motion comes from their object.
void PhysicsModule::applyVelocity(Rigidbody& rb) {
    Rigidbody::Link& l = rb.link;
    if (!l.id || rb.isKinematic) return;
    try {
        if (!same(rb.velocity, l.velocity)) server_.setLinearVelocity(l.id, rb.velocity);
        if (!same(rb.angularVelocity, l.angularVelocity))
            server_.setAngularVelocity(l.id, rb.angularVelocity);
    } catch (const PhysicsError& e) {
        Log::error(where(rb) + ": " + e.what());
    }
    // Remembered even after a refusal, so the same bad value is not sent and logged again.
    l.velocity = rb.velocity;
    l.angularVelocity = rb.angularVelocity;
}

void PhysicsModule::prepareBody(Rigidbody& rb) {
    Rigidbody::Link& l = rb.link;
    SceneObject& o = rb.object();
    BodyId id = l.id;
    try {
        // Each value is remembered before it is applied, so a refused one is logged once.
        if (rb.mass != l.mass) server_.setMass(id, l.mass = rb.mass);
        if (rb.drag != l.drag) server_.setDrag(id, l.drag = rb.drag);
        if (rb.angularDrag != l.angularDrag)
            server_.setAngularDrag(id, l.angularDrag = rb.angularDrag);
        if (rb.useGravity != l.useGravity) server_.setUseGravity(id, l.useGravity = rb.useGravity);
        physics::Axes fp{rb.freezePositionX, rb.freezePositionY, rb.freezePositionZ};
        physics::Axes fr{rb.freezeRotationX, rb.freezeRotationY, rb.freezeRotationZ};
        if (fp != l.freezePosition) server_.setFreezePosition(id, l.freezePosition = fp);
        if (fr != l.freezeRotation) server_.setFreezeRotation(id, l.freezeRotation = fr);
        if (!same(rb.centerOfMass, l.centerOfMass))
            server_.setCenterOfMass(id, l.centerOfMass = rb.centerOfMass);
        if (rb.continuousCollision != l.continuousCollision)
            server_.setContinuousCollision(id, l.continuousCollision = rb.continuousCollision);
        if (rb.isKinematic != l.isKinematic) {
            // A velocity written together with the switch to simulation is kept (a ragdoll
            // keeps its character's momentum); otherwise the body starts at rest.
            const bool keep = !rb.isKinematic && (!same(rb.velocity, l.velocity) ||
                                                  !same(rb.angularVelocity, l.angularVelocity));
            server_.setKinematic(id, l.isKinematic = rb.isKinematic);
            // The body's actual pose becomes the last target. If the object was moved in the same
            // frame as the switch, its pose differs from this one and the code below issues the
            // move.
            l.kinematicTarget = server_.pose(id); // a move made in this frame still counts
            if (!rb.isKinematic) {
                // A body that starts being simulated begins at its object's pose, and the version
                // is noted so the teleport check below does not repeat the placement.
                server_.setPose(id, {o.position(), o.rotation().normalized()});
                rememberTransform(l, o);
            }
            if (!keep) rb.velocity = rb.angularVelocity = {};
            // Zero is what applyVelocity compares with next. With a kept velocity of (0,0,5) the
            // two differ and it is sent; without one both are zero and nothing is sent.
            l.velocity = l.angularVelocity = {};
        }

        if (rb.isKinematic) {
            // Follows its object, also when a parent carries it.
            Pose target{o.position(), o.rotation().normalized()};
            // Compared with the last target and not with the body's current pose, so an object at
            // rest causes no calls.
            if (same(target, l.kinematicTarget)) return;
            if (distance(target.position, l.kinematicTarget.position) > kJumpDistance)
                server_.setPose(id, target);
            else
                server_.moveKinematic(id, target);
            l.kinematicTarget = target;
            return;
        }
        // Moved by anything but the last write back: a teleport.
        if (o.transformVersion() != l.transformVersion) {
            rememberTransform(l, o);
            server_.setPose(id, {o.position(), o.rotation().normalized()});
        }
    } catch (const PhysicsError& e) {
        Log::error(where(rb) + ": " + e.what());
    }
    applyVelocity(rb);
}

void PhysicsModule::prepareCollider(Collider& c) {
    Collider::Link& l = c.link;
    SceneObject& o = c.object();
    if (l.failed) {
        // Compared with the snapshot of the refused attempt. An unchanged collider stays failed
        // without another try or log line, while an edited value or scale clears the flag and
        // builds again.
        if (shapeChanged(c, l, o.lossyScale())) { // fixed by game code: try again
            l.failed = false;
            buildCollider(c);
        }
        return;
    }
    if (!l.id) return;
    try {
        if (o.layer != l.layer) server_.setLayer(l.id, l.layer = o.layer);
        if (c.isTrigger != l.isTrigger) server_.setTrigger(l.id, l.isTrigger = c.isTrigger);
    } catch (const PhysicsError& e) {
        Log::error(where(c) + ": " + e.what());
    }
    // Nothing from the object up to the root moved and no shape value changed: nothing to do.
    uint32_t world = chainVersion(o, nullptr);
    // The usual exit for static scenery. A collider on a moving body gets past it, because the
    // root chain includes the body; the checks below then find the same pose within the body and
    // return without touching the world.
    if (world == l.worldVersion && !fieldsChanged(c, l)) return;
    l.worldVersion = world;
    Rigidbody* body = l.body;
    uint32_t v = chainVersion(o, body ? &body->object() : nullptr);
    // The body can differ after a change of parent, which shows in this shorter chain. The search
    // up the hierarchy is therefore made when that version has changed and not on each step.
    if (v != l.chainVersion) {
        l.chainVersion = v;
        if (bodyFor(o) != body) return rebuildCollider(c);
    }
    if (shapeChanged(c, l, o.lossyScale())) return rebuildCollider(c);
    if (body) {
        // A part that moves within its body is moved in place, keeping its contacts.
        Pose p = poseInBody(o, c.center, body->object());
        if (same(p, l.pose)) return;
        try {
            server_.setColliderPose(l.id, p);
            l.pose = p;
        } catch (const PhysicsError& e) {
            Log::error(where(c) + ": " + e.what());
        }
        return;
    }
    Pose p = worldPose(o, c.center);
    if (same(p, l.pose)) return;
    // The first move of a static collider creates its private body, and promote() also carries out
    // the move. Later moves go straight to that body below.
    if (!l.ownBody) return promote(c, p);
    if (distance(p.position, l.pose.position) > kJumpDistance)
        server_.setPose(l.ownBody, p);
    else
        server_.moveKinematic(l.ownBody, p);
    l.pose = p;
}

// Control values are sent on each step without comparison. A negative brake torque counts as none:
// -50 becomes 0.
void PhysicsModule::prepareWheel(WheelCollider& w) {
    if (!w.link.id) return;
    server_.setSteerAngle(w.link.id, finiteOr0(w.steerAngle));
    server_.setMotorTorque(w.link.id, finiteOr0(w.motorTorque));
    server_.setBrakeTorque(w.link.id, std::max(0.0f, finiteOr0(w.brakeTorque)));
}

void PhysicsModule::readBody(Rigidbody& rb) {
    Rigidbody::Link& l = rb.link;
    rb.sleeping = server_.isSleeping(l.id);
    // The component and the link get the same value, so at the next step a difference can come
    // from game code alone.
    l.velocity = rb.velocity = server_.linearVelocity(l.id);
    l.angularVelocity = rb.angularVelocity = server_.angularVelocity(l.id);
    // A kinematic object drives its body, so the pose is not written back; that would overwrite
    // moves made by its parent or by game code.
    if (rb.isKinematic) return;
    SceneObject& o = rb.object();
    Pose p = server_.pose(l.id);
    // An unchanged pose is not written, which avoids a pointless version count and the work that
    // follows from it in colliders below the object.
    if (!same(p, l.pose)) {
        o.setPosition(p.position);
        o.setRotation(p.rotation);
        l.pose = p;
    }
    rememberTransform(l, o);
}

void PhysicsModule::readWheel(WheelCollider& w) {
    const physics::WheelState& s = server_.wheelState(w.link.id);
    w.isGrounded = s.grounded;
    w.rpm = s.rpm;
    w.load = s.load;
    w.forwardSpeed = s.forwardSpeed;
    w.pose = s.pose;
    w.groundPoint = s.point;
    w.groundNormal = s.normal;
    // The visual is optional. It is placed in world space after the bodies have been read back, so
    // a parent's later move does not carry it off its pose.
    if (SceneObject* v = w.visual.get()) {
        v->setPosition(s.pose.position);
        v->setRotation(s.pose.rotation);
    }
}

void PhysicsModule::see(BodySeen& s) {
    const Rigidbody& rb = *s.rb;
    s.valid = bool(rb.link.id);
    // Packs the nine switches into bits 0 to 8, so one comparison covers them. Gravity plus a
    // frozen Y rotation gives 1 + 128 = 129.
    s.flags = uint16_t(rb.useGravity | rb.isKinematic << 1 | rb.continuousCollision << 2 |
                       rb.freezePositionX << 3 | rb.freezePositionY << 4 | rb.freezePositionZ << 5 |
                       rb.freezeRotationX << 6 | rb.freezeRotationY << 7 | rb.freezeRotationZ << 8);
    // A kinematic body follows its parents, so their changes must count as well. For a simulated
    // one its object's own version is enough, matching the teleport test in prepareBody.
    s.version = rb.isKinematic ? chainVersion(*s.object, nullptr) : s.object->transformVersion();
    s.mass = rb.mass;
    s.drag = rb.drag;
    s.angularDrag = rb.angularDrag;
    s.centerOfMass = rb.centerOfMass;
    s.velocity = rb.velocity;
    s.angularVelocity = rb.angularVelocity;
}

// The copy carries over the pointers, and see() refills the values from the live component. Any
// new field that prepareBody reacts to must be added both there and here, or edits to it would go
// unnoticed.
bool PhysicsModule::stillSeen(const BodySeen& s) {
    BodySeen now = s;
    see(now);
    return now.flags == s.flags && now.version == s.version && now.mass == s.mass &&
           now.drag == s.drag && now.angularDrag == s.angularDrag &&
           same(now.centerOfMass, s.centerOfMass) && same(now.velocity, s.velocity) &&
           same(now.angularVelocity, s.angularVelocity);
}

void PhysicsModule::see(ColliderSeen& s) {
    const Collider& c = *s.c;
    // A failed collider is not valid, so prepareAll passes it to prepareCollider each step, which
    // is where an edited one gets its new attempt.
    s.valid = c.link.id && !c.link.failed;
    s.convex = c.convex;
    s.isTrigger = c.isTrigger;
    s.layer = s.object->layer;
    s.shape = int(c.shape);
    s.direction = int(c.direction);
    // The whole chain up to the root, because a parent's move shifts a static collider and a
    // parent's scale changes its shape.
    s.version = chainVersion(*s.object, nullptr);
    s.center = c.center;
    s.size = c.size;
    s.radius = c.radius;
    s.height = c.height;
    s.friction = c.friction;
    s.bounciness = c.bounciness;
}

bool PhysicsModule::stillSeen(const ColliderSeen& s) {
    ColliderSeen now = s;
    see(now);
    return now.convex == s.convex && now.isTrigger == s.isTrigger && now.layer == s.layer &&
           now.shape == s.shape && now.direction == s.direction && now.version == s.version &&
           same(now.center, s.center) && same(now.size, s.size) && now.radius == s.radius &&
           now.height == s.height && now.friction == s.friction && now.bounciness == s.bounciness;
}

void PhysicsModule::prepareAll() {
    // Collected again after any join, leave, build or drop. The count is noted before the loops,
    // so a rebuild inside them makes the next step collect afresh instead of disturbing the lists
    // being walked.
    if (seenAt_ != relinks_) {
        seenAt_ = relinks_;
        bodiesSeen_.clear();
        for (Rigidbody* rb : bodies_) {
            BodySeen& s = bodiesSeen_.emplace_back();
            s.rb = rb;
            s.object = &rb->object();
        }
        collidersSeen_.clear();
        for (Collider* c : colliders_) {
            ColliderSeen& s = collidersSeen_.emplace_back();
            s.c = c;
            s.object = &c->object();
        }
    }
    // Asks for the memory of a later entry in steps of 64 bytes; the range 0 to 192 touches
    // offsets 0, 64 and 128. This is a hint for speed and has no effect on results.
    auto ahead = [](const void* p, size_t from, size_t to) {
        for (size_t k = from; k < to; k += 64)
            __builtin_prefetch(static_cast<const char*>(p) + k);
    };
    for (size_t i = 0; i < bodiesSeen_.size(); ++i) {
        if (i + 8 < bodiesSeen_.size()) {
            ahead(bodiesSeen_[i + 8].rb, 0, 128);
            ahead(bodiesSeen_[i + 8].object, 128, 192);
        }
        BodySeen& s = bodiesSeen_[i];
        if (s.valid && stillSeen(s)) continue;
        if (!s.rb->link.id) continue;
        prepareBody(*s.rb);
        // Seen again after preparing, because prepareBody may itself change the component, such as
        // zeroing its velocity on a kinematic switch.
        see(s);
    }
    for (size_t i = 0; i < collidersSeen_.size(); ++i) {
        if (i + 8 < collidersSeen_.size()) {
            ahead(collidersSeen_[i + 8].c, 0, 192);
            ahead(collidersSeen_[i + 8].object, 64, 192);
        }
        ColliderSeen& s = collidersSeen_[i];
        if (s.valid && stillSeen(s)) continue;
        prepareCollider(*s.c);
        see(s);
    }
}

// Building comes first so that new components take part in this step. Bodies are prepared before
// colliders, and all edits reach the world before it steps; reading back follows, so objects show
// the new state when the hooks run.
void PhysicsModule::fixedStep(float dt) {
    sync();
    prepareAll();
    for (WheelCollider* w : wheels_)
        prepareWheel(*w);
    server_.step(world_, dt);
    ++steps_;
    // Only bodies that were awake; in joining order, so a parent body moves before its child.
    moved_.clear();
    // Ids without a Rigidbody, such as those of promoted colliders, are dropped here; their
    // objects already stand where game code put them.
    for (BodyId id : server_.movedBodies(world_))
        if (Rigidbody* rb = rigidbody(id)) moved_.push_back(rb);
    std::sort(moved_.begin(), moved_.end(),
              [](const Rigidbody* a, const Rigidbody* b) { return a->link.order < b->link.order; });
    for (Rigidbody* rb : moved_)
        readBody(*rb);
    for (WheelCollider* w : wheels_)
        if (w->link.id) readWheel(*w);
}

// ---------------------------------------------------------------------------------------------
// Events

void PhysicsModule::forgetTable(Collider& c) {
    uint32_t i = c.link.id.index;
    // The slot is cleared if it still belongs to this collider, leaving another owner of the same
    // index alone.
    if (i < colliderAt_.size() && colliderAt_[i] == &c) colliderAt_[i] = nullptr;
}

// Its trigger pairs end now, on the sides still running; the world's own exits for them come
// with the next step and find the collider gone.
void PhysicsModule::endContacts(Collider& c) {
    // A list of its own: a hook may end more pairs meanwhile.
    std::vector<physics::TriggerEvent> ending;
    // Runs while the id is still valid, which is why callers place it before dropCollider. Without
    // a world collider or touching triggers there is nothing to tell.
    if (!c.link.id || server_.touchingTriggers(c.link.id, ending) == 0) return;
    for (const physics::TriggerEvent& e : ending)
        endPair(e.trigger, e.other, true, heard(e.triggerUserData, e.otherUserData));
}

// Static against static: only a moved static collider's own body reports these, and no one
// hears of them. Whether a side is a part of a body is its user data as of the event's step.
bool PhysicsModule::heard(uint64_t userDataA, uint64_t userDataB) {
    return userDataA == kPartOfBody || userDataB == kPartOfBody;
}

void PhysicsModule::endPair(ColliderId ia, ColliderId ib, bool trigger, bool audible) {
    Collider* a = collider(ia);
    Collider* b = collider(ib);
    // Collision exits have no hook, so a pair that is not a trigger pair ends here silently. A
    // null side means its collider has gone since the event was recorded.
    if (!a || !b || !trigger || !audible) return;
    deliver(*a, *b, Hook::TriggerExit, nullptr);
    deliver(*b, *a, Hook::TriggerExit, nullptr);
}

void PhysicsModule::beginPair(ColliderId ia, ColliderId ib, bool trigger, bool audible,
                              const physics::CollisionEvent* ev) {
    Collider* a = collider(ia);
    Collider* b = collider(ib);
    if (!a || !b || !audible) return;
    if (trigger) {
        deliver(*a, *b, Hook::TriggerEnter, nullptr);
        deliver(*b, *a, Hook::TriggerEnter, nullptr);
    } else {
        // Both views are made before the first hook runs, so what one side's hook does to the
        // bodies does not change what the other side is told.
        Collision ca = collisionFor(*ev, true, *b);
        Collision cb = collisionFor(*ev, false, *a);
        deliver(*a, *b, Hook::CollisionEnter, &ca);
        deliver(*b, *a, Hook::CollisionEnter, &cb);
    }
}

void PhysicsModule::stayPair(const physics::CollisionEvent& ev) {
    Collider* a = collider(ev.a);
    Collider* b = collider(ev.b);
    if (!a || !b || !heard(ev.userDataA, ev.userDataB)) return;
    Collision ca = collisionFor(ev, true, *b);
    Collision cb = collisionFor(ev, false, *a);
    deliver(*a, *b, Hook::CollisionStay, &ca);
    deliver(*b, *a, Hook::CollisionStay, &cb);
}

void PhysicsModule::afterFixedStep() {
    // While this is set, unloading a scene just marks the world as stale. Resetting it at once
    // would pull away the event lists that deliverEvents is still walking.
    dispatching_ = true;
    deliverEvents();
    dispatching_ = false;
    if (worldStale_) renewWorld();
}

void PhysicsModule::deliverEvents() {
    // A scene loaded by a hook ends the delivery: the rest belongs to objects that are gone.
    const uint32_t scene = sceneGeneration_;
    // Asked before each event, since any hook may load a scene. The generation is copied at the
    // start, so a single unload during delivery is enough to stop all the loops.
    auto gone = [&] { return scene != sceneGeneration_; };
    // Exits first: a pair that ended and began again within the step reads in that order.
    for (const physics::TriggerEvent& e : server_.triggerExits(world_))
        if (gone())
            return;
        else
            endPair(e.trigger, e.other, true, heard(e.triggerUserData, e.otherUserData));
    for (const physics::CollisionEvent& e : server_.collisionExits(world_))
        if (gone())
            return;
        else
            endPair(e.a, e.b, false, heard(e.userDataA, e.userDataB));
    for (const physics::TriggerEvent& e : server_.triggerEnters(world_))
        if (gone())
            return;
        else
            beginPair(e.trigger, e.other, true, heard(e.triggerUserData, e.otherUserData), nullptr);
    for (const physics::CollisionEvent& e : server_.collisionEnters(world_))
        if (gone())
            return;
        else
            beginPair(e.a, e.b, false, heard(e.userDataA, e.userDataB), &e);
    for (const physics::CollisionEvent& e : server_.collisionStays(world_))
        if (gone())
            return;
        else
            stayPair(e);
}

// To the collider's object and, for a part of a body on a child, to the body's object too.
void PhysicsModule::deliver(Collider& self, Collider& other, Hook hook, const Collision* col) {
    // For a collider on an arm below a car's body, the arm's components hear it first and then the
    // car's. The body is looked up after the first round, so a change made by those hooks is taken
    // into account.
    deliverTo(self.object(), other, hook, col);
    Rigidbody* rb = self.attachedRigidbody();
    if (rb && &rb->object() != &self.object()) deliverTo(rb->object(), other, hook, col);
}

void PhysicsModule::deliverTo(SceneObject& target, Collider& other, Hook hook,
                              const Collision* col) {
    if (target.destroyed() || !target.activeInHierarchy()) return;
    // One list per nesting level, kept for reuse. A hook that disables a collider starts another
    // delivery through endContacts, which must not overwrite the list this call is walking.
    if (depth_ == targets_.size()) targets_.emplace_back();
    std::vector<Component*>& list = targets_[depth_];
    // Lowers the depth on each way out, including the early return in the loop and an exception.
    struct Depth {
        size_t& d;
        ~Depth() { --d; }
    } depth{++depth_};
    // The components are copied first, so a hook that adds one does not disturb this walk; the new
    // one hears the next event.
    list.clear();
    for (auto& c : target.components())
        list.push_back(c.get());
    Engine& e = Engine::current();
    // Exits are still delivered when the other collider has left, since its leaving is often what
    // ended the pair.
    bool ending = hook == Hook::TriggerExit;
    for (Component* c : list) {
        // An enter or stay stops once a hook has taken the other collider away.
        if (!ending && !other.link.joined) return;
        // Tested for each component just before its call, as a hook earlier in the list may have
        // disabled it.
        if (!c->isActiveAndEnabled()) continue;
        switch (hook) {
        case Hook::TriggerEnter:
            e.guarded(*c, "onTriggerEnter", [&] { c->onTriggerEnter(other); });
            break;
        case Hook::TriggerExit:
            e.guarded(*c, "onTriggerExit", [&] { c->onTriggerExit(other); });
            break;
        case Hook::CollisionEnter:
            e.guarded(*c, "onCollisionEnter", [&] { c->onCollisionEnter(*col); });
            break;
        case Hook::CollisionStay:
            e.guarded(*c, "onCollisionStay", [&] { c->onCollisionStay(*col); });
            break;
        }
    }
}

} // namespace lh
