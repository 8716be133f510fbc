/*
 * Runs rigid-body worlds on top of Bullet and hands them out through handles. Public calls look a
 * handle up in a pool, throw PhysicsError when it is stale, and then edit plain records for
 * worlds, bodies and colliders from which the Bullet objects are built. Solid colliders on a body
 * are merged into that body's shape, while triggers and bodyless colliders get a collision object
 * of their own. A step moves the bodies on the world's awake list through one or more substeps,
 * then compares the contacts found with those remembered from the step before to produce enter,
 * stay and exit events. Structural edits go through rebuildBody or refreshCollider, because Bullet
 * fixes an object's layers when it is added. Input is checked before a record is changed, so a
 * refused call leaves the world as it was.
 */
#include "platform/physics/PhysicsServer.h"

#include "platform/physics/bullet/Internal.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace lh::physics {

namespace {

// Contacts count as touching up to this gap, so resting bodies do not flicker between enter and
// exit; triggers need real overlap.
constexpr btScalar kContactOffset = 0.01f;
constexpr btScalar kSleepLinear = 0.05f;    // m/s
constexpr btScalar kSleepAngular = 0.05f;   // rad/s
constexpr float kKinematicSleepSeconds = 1; // s unmoved before a kinematic body sleeps

// Bodies and separate collider objects both carry an ObjTag in their Bullet user pointer. An
// object without one also gives null, so callers test the result.
const ObjTag* tagOf(const btCollisionObject* o) {
    return o ? static_cast<const ObjTag*>(o->getUserPointer()) : nullptr;
}

// The test is written as !(v > 0) so that NaN, for which comparisons are false, is refused too;
// the isfinite check catches infinity.
void requirePositive(float v, const char* field) {
    if (!(v > 0) || !std::isfinite(v)) throw PhysicsError(field, "must be > 0");
}
void requireNonNegative(float v, const char* field) {
    if (!(v >= 0) || !std::isfinite(v)) throw PhysicsError(field, "must be >= 0");
}
void requireFinite(Vec3 v, const char* field) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
        throw PhysicsError(field, "must be finite");
}

void checkLayer(int layer) {
    if (layer < 0 || layer >= kLayerCount)
        throw PhysicsError("layer", "must be in 0..31, got " + std::to_string(layer));
}

// Packs two slot indices into one sortable number: indices 3 and 7 give (3 << 32) | 7. Callers
// pass the lower index first, so a pair has one key whichever way Bullet reports it. The key
// ignores the rest of the handle, which is why destroyCollider ends a collider's pairs before it
// frees the slot.
uint64_t pairKey(ColliderId a, ColliderId b) {
    return (uint64_t(a.index) << 32) | b.index;
}

// Gives 0 for a frozen axis and 1 for a free one, so multiplying a velocity by it removes the
// frozen parts.
btVector3 axisFactor(Axes frozen) {
    return {frozen.x ? 0.0f : 1.0f, frozen.y ? 0.0f : 1.0f, frozen.z ? 0.0f : 1.0f};
}

} // namespace

// Bullet asks the motion state for the pose when it is attached and again for kinematic bodies in
// a step. Handing back the body's current transform makes that a no-op, so poses written by
// stepWorld and setPose stand.
void BodyMotion::getWorldTransform(btTransform& t) const {
    t = body->rb->getWorldTransform();
}
// Bullet calls this after a step for active dynamic bodies. The pose is read from the rigid body
// directly, so the call serves only as a signal: a sleeper that Bullet woke through a contact gets
// onto the awake list here.
void BodyMotion::setWorldTransform(const btTransform&) {
    markAwake(*body);
}

// The listed flag keeps a body from entering the awake list twice. It must change together with
// the list, as destroyBody and stepWorld rely on it.
void markAwake(BodyRec& b) {
    if (b.listed || !b.movable()) return;
    b.listed = true;
    b.world->awake.push_back(&b);
}

namespace {
// Resets the idle timer as well, so a kinematic body gets the full waiting time again before
// stepWorld puts it to sleep.
void wake(BodyRec& b) {
    b.rb->activate(true); // forced: a kinematic body left alone sleeps too
    b.idleSeconds = 0;
    markAwake(b);
}
} // namespace

void fitBoxMargin(btBoxShape& box, Vec3 half) {
    // Bullet's margin lies inside the box; it must not exceed a thin box's half size.
    float minHalf = std::min({half.x, half.y, half.z});
    // With a margin of 0.04, a half size of 0.05 is below 0.08, so the margin drops to 0.025. A
    // half size of 0.5 leaves it alone.
    if (minHalf < 2 * box.getMargin()) box.setMargin(minHalf * 0.5f);
}

std::unique_ptr<btBoxShape> makeBox(Vec3 half) {
    auto box = std::make_unique<btBoxShape>(toBt(half));
    fitBoxMargin(*box, half);
    return box;
}

namespace {

// Builds the Bullet shape for a validated description.
void buildShape(ColliderRec& c, const ColliderDesc& d) {
    // Besides the shape, each case sets minExtent, the half thickness from which applyCcd derives
    // its limits.
    switch (d.shape) {
    case ShapeType::Box:
        c.btShape = makeBox(d.halfExtents);
        c.minExtent = std::min({d.halfExtents.x, d.halfExtents.y, d.halfExtents.z});
        break;
    case ShapeType::Sphere:
        c.btShape = std::make_unique<btSphereShape>(d.radius);
        c.minExtent = d.radius;
        break;
    case ShapeType::Capsule: {
        // Bullet's height is the distance between the cap centres.
        float h = std::max(0.0f, d.height - 2 * d.radius);
        if (d.axis == 0)
            c.btShape = std::make_unique<btCapsuleShapeX>(d.radius, h);
        else if (d.axis == 2)
            c.btShape = std::make_unique<btCapsuleShapeZ>(d.radius, h);
        else
            c.btShape = std::make_unique<btCapsuleShape>(d.radius, h);
        c.minExtent = d.radius;
        break;
    }
    case ShapeType::TriangleMesh: {
        // Bullet's mesh array keeps pointers and strides, not copies. The vertices and indices
        // therefore live in the collider record, and must not be resized or freed while the shape
        // is in use.
        c.vertices.reserve(d.points.size());
        for (Vec3 p : d.points)
            c.vertices.push_back(toBt(p));
        c.indices.assign(d.indices.begin(), d.indices.end());
        btIndexedMesh m;
        m.m_numTriangles = int(c.indices.size() / 3);
        m.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(c.indices.data());
        m.m_triangleIndexStride = 3 * sizeof(int);
        m.m_numVertices = int(c.vertices.size());
        m.m_vertexBase = reinterpret_cast<const unsigned char*>(c.vertices.data());
        // btVector3 carries a fourth padding component, so the stride is its full size rather than
        // three floats. PHY_FLOAT below matches it as long as btScalar is float.
        m.m_vertexStride = sizeof(btVector3);
        m.m_indexType = PHY_INTEGER;
        m.m_vertexType = PHY_FLOAT;
        c.meshData = std::make_unique<btTriangleIndexVertexArray>();
        c.meshData->addIndexedMesh(m, PHY_INTEGER);
        auto mesh = std::make_unique<btBvhTriangleMeshShape>(c.meshData.get(), true);
        c.rayGrid = MeshRayGrid::build(*mesh, c.vertices, c.indices);
        // The shape only borrows the grid; the collider owns it, so the two have to be replaced
        // together.
        mesh->setUserPointer(c.rayGrid.get());
        c.btShape = std::move(mesh);
        // A triangle surface has no thickness. Zero makes applyCcd skip this collider when it
        // looks for the smallest extent.
        c.minExtent = 0;
        break;
    }
    case ShapeType::ConvexMesh: {
        auto hull = std::make_unique<btConvexHullShape>();
        // Passing false puts off the bounds update, which would otherwise run for each point;
        // recalcLocalAabb does it once at the end.
        for (Vec3 p : d.points)
            hull->addPoint(toBt(p), false);
        hull->recalcLocalAabb();
        btVector3 lo, hi;
        hull->getAabb(btTransform::getIdentity(), lo, hi);
        // Half the size of the hull's bounding box stands in for its thickness, so a slanted thin
        // hull counts as thicker than it is.
        btVector3 half = (hi - lo) * 0.5f;
        c.minExtent = std::min({half.x(), half.y(), half.z()});
        c.btShape = std::move(hull);
        break;
    }
    }
}

// Runs before a record is made or altered, so buildShape can take sizes and indices as given.
void validateCollider(const ColliderDesc& d) {
    switch (d.shape) {
    case ShapeType::Box:
        requirePositive(d.halfExtents.x, "halfExtents.x");
        requirePositive(d.halfExtents.y, "halfExtents.y");
        requirePositive(d.halfExtents.z, "halfExtents.z");
        break;
    case ShapeType::Sphere:
        requirePositive(d.radius, "radius");
        break;
    case ShapeType::Capsule:
        requirePositive(d.radius, "radius");
        requirePositive(d.height, "height");
        if (d.axis < 0 || d.axis > 2) throw PhysicsError("axis", "must be 0, 1 or 2");
        break;
    case ShapeType::TriangleMesh:
        if (d.indices.empty() || d.indices.size() % 3 != 0)
            throw PhysicsError("indices", "need a positive multiple of three");
        // Bullet reads vertices through these indices without checking them, so an index equal to
        // or above the point count would read past the array.
        for (uint32_t i : d.indices)
            if (i >= d.points.size()) throw PhysicsError("indices", "index past the vertices");
        for (Vec3 p : d.points)
            requireFinite(p, "points");
        break;
    case ShapeType::ConvexMesh:
        if (d.points.size() < 4) throw PhysicsError("points", "a convex mesh needs 4 or more");
        for (Vec3 p : d.points)
            requireFinite(p, "points");
        break;
    }
    checkLayer(d.layer);
    requireNonNegative(d.friction, "friction");
    requireNonNegative(d.restitution, "restitution");
    requireFinite(d.pose.position, "pose.position");
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Pair filter

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    // Bullet skips its own group and mask test once a filter callback is installed, so it is
    // repeated here. Both sides have to accept the other.
    if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0 ||
        (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0)
        return false;
    const ObjTag* a = tagOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const ObjTag* b = tagOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    // Objects without a tag are left to the layer test alone.
    if (!a || !b) return true;
    // Keeps a trigger from reporting the solid parts of the body it is attached to.
    if (a->body && a->body == b->body) return false;
    // Two bodies that share the same non-null chain do not collide with each other, triggers
    // included.
    if (a->body && b->body && a->body->chain && a->body->chain == b->body->chain) return false;
    bool trigA = a->collider && a->collider->trigger;
    bool trigB = b->collider && b->collider->trigger;
    if (trigA || trigB) {
        // A trigger reports anything that moves, and only things that move.
        return (a->body && a->body->movable()) || (b->body && b->body->movable());
    }
    // Solid pairs need something the solver can move.
    return (a->body && a->body->isDynamic()) || (b->body && b->body->isDynamic());
}

// Maps a contact back to a collider. A separate object names its collider in its tag; a body looks
// the child index up in children, which rebuildBody keeps in the same order as the compound. When
// a lone shape is used directly, children has one entry and any index Bullet reports ends at it. A
// body without solid colliders gives null.
ColliderRec* colliderOf(const btCollisionObject* obj, int index) {
    const ObjTag* t = tagOf(obj);
    if (!t) return nullptr;
    if (t->collider) return t->collider;
    if (!t->body || t->body->children.empty()) return nullptr;
    if (index >= 0 && index < int(t->body->children.size())) return t->body->children[index];
    return t->body->children.front();
}

// ---------------------------------------------------------------------------------------------
// World records

WorldRec::WorldRec(const WorldDesc& d) : desc(d) {
    config = std::make_unique<btDefaultCollisionConfiguration>(collisionPools());
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    dyn = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                    solver.get(), config.get());
    dyn->setGravity(toBt(d.gravity));
    dyn->getSolverInfo().m_numIterations = d.solverIterations;
    // Static objects' bounds are refreshed when they are moved, not every step.
    dyn->setForceUpdateAllAabbs(false);
    // The pair cache keeps a pointer to the filter, which is a member of this record; the record
    // must stay at its address.
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    // A starting size, not a limit: the event vectors still grow past it. With a capacity of 64,
    // touching gets room for 128 pairs and found for 256, since found holds one entry per contact
    // point until they are merged.
    size_t cap = size_t(std::max(d.eventCapacity, 1));
    for (auto* v : {&triggerEnters, &triggerExits, &pendingTriggerExits})
        v->reserve(cap);
    for (auto* v : {&collisionEnters, &collisionStays, &collisionExits, &pendingCollisionExits})
        v->reserve(cap);
    touching.reserve(cap * 2);
    found.reserve(cap * 4);
}

WorldRec::~WorldRec() = default;

// Needs a world whose bodies and colliders are already destroyed, as resetWorld ensures, because
// Bullet only restarts its broadphase pool when no proxies are left. Destroying the colliders has
// just queued exit events; clearing the pending lists keeps them from showing up in the restarted
// world.
void WorldRec::reset(const WorldDesc& d) {
    desc = d;
    // Empty now: the broadphase restarts its proxy numbering and tree stages, and the solver
    // its random seed, so the world steps exactly as a new one would.
    broadphase->resetPool(dispatcher.get());
    solver->reset();
    dyn->setGravity(toBt(d.gravity));
    dyn->getSolverInfo().m_numIterations = d.solverIterations;
    for (auto* v : {&triggerEnters, &triggerExits, &pendingTriggerExits})
        v->clear();
    for (auto* v : {&collisionEnters, &collisionStays, &collisionExits, &pendingCollisionExits})
        v->clear();
    touching.clear();
    found.clear();
    moved.clear();
    lastSubsteps = 0;
}

// The lookups from here on turn a null or stale handle into an exception, so the code behind them
// works with live references.
WorldRec& PhysicsServer::Impl::world(WorldId id) const {
    WorldRec* w = worlds.get(id);
    if (!w) throw PhysicsError("world", "null or destroyed world handle");
    return *w;
}
BodyRec& PhysicsServer::Impl::body(BodyId id) const {
    BodyRec* b = bodies.get(id);
    if (!b) throw PhysicsError("body", "null or destroyed body handle");
    return *b;
}
ColliderRec& PhysicsServer::Impl::collider(ColliderId id) const {
    ColliderRec* c = colliders.get(id);
    if (!c) throw PhysicsError("collider", "null or destroyed collider handle");
    return *c;
}
WheelRec& PhysicsServer::Impl::wheel(WheelId id) const {
    WheelRec* w = wheels.get(id);
    if (!w) throw PhysicsError("wheel", "null or destroyed wheel handle");
    return *w;
}

namespace {

// Exit events for every remembered pair with this collider, so nothing stays "inside" a trigger
// after the collider is gone.
TriggerEvent toTriggerEvent(const PairState& p) {
    // The low bit of order says whether a is the trigger.
    bool aIsTrigger = (p.order & 1) != 0;
    // Turns the a/b order of a pair into trigger/other. If both colliders are triggers, a, the one
    // with the lower index, is reported as the trigger, and the pair gives a single event.
    TriggerEvent t;
    t.trigger = aIsTrigger ? p.ev.a : p.ev.b;
    t.other = aIsTrigger ? p.ev.b : p.ev.a;
    t.triggerBody = aIsTrigger ? p.ev.bodyA : p.ev.bodyB;
    t.otherBody = aIsTrigger ? p.ev.bodyB : p.ev.bodyA;
    t.triggerUserData = aIsTrigger ? p.ev.userDataA : p.ev.userDataB;
    t.otherUserData = aIsTrigger ? p.ev.userDataB : p.ev.userDataA;
    return t;
}

// Forgets the collider's remembered pairs and queues their exits, which stepWorld publishes with
// the next step. The events hold ids and user data by value, so they stay usable after the
// collider is destroyed. remove_if keeps the order of what remains, and gatherEvents depends on
// touching staying sorted by key.
void endPairs(WorldRec& w, ColliderId c) {
    auto it = std::remove_if(w.touching.begin(), w.touching.end(), [&](const PairState& p) {
        if (p.ev.a != c && p.ev.b != c) return false;
        if (p.trigger)
            w.pendingTriggerExits.push_back(toTriggerEvent(p));
        else
            w.pendingCollisionExits.push_back(p.ev);
        return true;
    });
    w.touching.erase(it, w.touching.end());
}

// The group and mask are fixed in the broadphase proxy at this moment; a later change of layer or
// layer table needs a removal and a new add.
void addOwnObject(ColliderRec& c) {
    WorldRec& w = *c.world;
    int group = int(layerBit(c.layer));
    int mask = int(w.desc.layers.row(c.layer));
    w.dyn->addCollisionObject(c.object.get(), group, mask);
    c.inWorld = true;
}

// Does nothing when the object is not in the world, so callers need not track whether the collider
// was disabled.
void removeOwnObject(ColliderRec& c) {
    if (!c.inWorld) return;
    c.world->dyn->removeCollisionObject(c.object.get());
    c.inWorld = false;
}

// Bullet's transform sits at the body's centre of mass. Undoing the offset gives the body's
// origin, and the collider's pose is applied from there: with an unrotated body at (0, 5, 0) and
// an offset of (0, 1, 0), the origin is (0, 4, 0), and a local position of (1, 0, 0) ends at (1,
// 4, 0).
btTransform triggerTransform(const ColliderRec& c) {
    if (!c.body) return toBt(c.pose);
    return c.body->rb->getWorldTransform() * c.body->comOffset().inverse() * toBt(c.pose);
}

// Assigning the new object frees the previous one, so that one must have left the world before.
// The shape has to be built already.
void makeOwnObject(ColliderRec& c) {
    c.object = std::make_unique<btCollisionObject>();
    c.object->setCollisionShape(c.btShape.get());
    c.object->setUserPointer(&c.tag);
    c.object->setFriction(c.friction);
    c.object->setRestitution(c.restitution);
    // With this flag Bullet still records contact points, which gatherEvents needs, but the solver
    // does not push the bodies apart.
    int flags = c.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    if (c.body) {
        // Asleep with its body (stepWorld keeps the two alike), so a trigger on a prop at rest
        // pairs with nothing that is not moving.
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        c.object->setActivationState(c.body->rb->isActive() ? ACTIVE_TAG : ISLAND_SLEEPING);
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        // Bullet skips a pair when both objects are inactive, so a collider that never moves costs
        // nothing next to sleeping bodies.
        c.object->setActivationState(ISLAND_SLEEPING);
    }
    c.object->setCollisionFlags(flags);
    c.object->setWorldTransform(triggerTransform(c));
}

// Works out what the solver uses from the record. A non-zero inertia override is taken whole;
// otherwise it comes from the current shape, so this has to run again when the children change.
void applyMass(BodyRec& b) {
    btRigidBody& rb = *b.rb;
    if (b.isDynamic()) {
        btVector3 inertia = toBt(b.inertiaOverride);
        if (inertia.isZero()) {
            if (!b.children.empty()) {
                b.rb->getCollisionShape()->calculateLocalInertia(b.massKg, inertia);
            } else {
                // Without solid colliders there is no shape to measure, so a body of 10 kg gets an
                // inertia of 1 on each axis. Zero would make Bullet treat the body as unable to
                // rotate.
                inertia.setValue(0.1f, 0.1f, 0.1f);
                inertia *= b.massKg;
            }
        }
        rb.setMassProps(b.massKg, inertia);
    } else {
        // Mass 0 makes the body immovable to the solver. massKg keeps its value for a later switch
        // to dynamic.
        rb.setMassProps(0, btVector3(0, 0, 0));
    }
    // setMassProps changes only the local inertia; this carries it into world space for the
    // current rotation.
    rb.updateInertiaTensor();
    rb.setLinearFactor(axisFactor(b.freezePosition));
    rb.setAngularFactor(axisFactor(b.freezeRotation));
}

void applyBodyFlags(BodyRec& b) {
    btRigidBody& rb = *b.rb;
    // The three mode bits are cleared before being set again, so a switch between kinematic and
    // dynamic leaves nothing behind.
    int flags = rb.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (b.type == BodyType::Static)
        flags |= btCollisionObject::CF_STATIC_OBJECT;
    else if (b.kinematic)
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    // An empty compound has nothing to collide with, so the body is also excluded from contact
    // response.
    if (b.children.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    rb.setCollisionFlags(flags);
    if (b.type == BodyType::Static)
        rb.forceActivationState(ISLAND_SLEEPING);
    else if (!b.allowSleep)
        rb.forceActivationState(DISABLE_DEACTIVATION);
    else {
        // A call therefore wakes a body that is allowed to sleep, even if only its gravity setting
        // changed.
        rb.forceActivationState(ACTIVE_TAG);
        rb.setDeactivationTime(0);
    }
    b.idleSeconds = 0;
    markAwake(b);
    // Bullet would otherwise overwrite per-body gravity when the world's changes.
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    // Reads the gravity of the Bullet world, so setGravity must update that before it comes here.
    rb.setGravity(b.useGravity && b.isDynamic() ? b.world->dyn->getGravity() : btVector3(0, 0, 0));
}

// Sets how fast a body must move before Bullet sweeps it. A threshold of 0 turns the sweep off.
void applyCcd(BodyRec& b) {
    if (!b.ccd) {
        b.rb->setCcdMotionThreshold(0);
        b.rb->setCcdSweptSphereRadius(0);
        return;
    }
    float minExtent = 0;
    // Takes the thinnest solid child and skips triangle meshes, whose extent is 0. If nothing
    // remains, 0.05 is used.
    for (ColliderRec* c : b.children)
        if (c->minExtent > 0)
            minExtent = minExtent > 0 ? std::min(minExtent, c->minExtent) : c->minExtent;
    if (minExtent <= 0) minExtent = 0.05f;
    // Values given by the caller win, and 0 means derive them. A sphere of radius 0.5 gets a
    // threshold of 0.25 travelled per substep and a swept radius of 0.45.
    b.rb->setCcdMotionThreshold(b.ccdThreshold > 0 ? b.ccdThreshold : minExtent * 0.5f);
    b.rb->setCcdSweptSphereRadius(b.ccdRadius > 0 ? b.ccdRadius : minExtent * 0.9f);
}

// Rebuilds the solid compound from the enabled colliders and re-adds the body so the broadphase
// sees its new layers.
void rebuildBody(BodyRec& b) {
    WorldRec& w = *b.world;
    btDiscreteDynamicsWorld& dyn = *w.dyn;
    // False only for the first call from createBody, where the body has not been added yet.
    bool wasIn = b.rb->isInWorld();
    if (wasIn) dyn.removeRigidBody(b.rb.get());
    // Taken from the end so that no child has to be moved to fill a gap.
    while (b.compound->getNumChildShapes() > 0)
        b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
    b.children.clear();
    b.layerBits = 0;
    b.collideBits = 0;
    // Child shapes are placed relative to the centre of mass, since that is where Bullet's body
    // transform lies.
    btTransform toCom = b.comOffset().inverse();
    for (ColliderRec* c : b.colliders) {
        // childIndex is the position in both children and the compound, or -1 for a trigger or
        // disabled collider. colliderOf and setColliderPose depend on the two lists matching.
        c->childIndex = -1;
        if (!c->enabled || c->trigger) continue;
        c->childIndex = int(b.children.size());
        b.compound->addChildShape(toCom * toBt(c->pose), c->btShape.get());
        b.children.push_back(c);
        // A body has one broadphase proxy, so its group and mask are the unions over its solid
        // children.
        b.layerBits |= layerBit(c->layer);
        b.collideBits |= w.desc.layers.row(c->layer);
    }
    b.compound->recalculateLocalAabb();
    // A lone collider at the origin is used directly: cheaper, and Bullet only clamps fast
    // motion (CCD) for convex shapes, never for compounds.
    bool direct = b.children.size() == 1 && b.com == Vec3::zero() &&
                  b.children[0]->pose.position == Vec3::zero() &&
                  angleBetween(b.children[0]->pose.rotation, Quat::identity()) == 0;
    // The compound keeps the child even when it is bypassed. setColliderPose compares the shape in
    // use with the compound to tell which case applies.
    b.rb->setCollisionShape(direct ? b.children[0]->btShape.get()
                                   : static_cast<btCollisionShape*>(b.compound.get()));
    if (!b.children.empty()) {
        // Bullet keeps one friction per object: the first solid collider's.
        b.rb->setFriction(b.children.front()->friction);
        b.rb->setRestitution(b.children.front()->restitution);
    }
    applyBodyFlags(b);
    applyMass(b);
    applyCcd(b);
    dyn.addRigidBody(b.rb.get(), int(b.layerBits), int(b.collideBits));
    // Also needed for kinematic bodies: Bullet marks a body static when applyMass sets mass 0, and
    // this puts the right flags back.
    applyBodyFlags(b); // addRigidBody resets activation of static bodies
}

// Re-adds a separate object so that its pairs are filtered anew. It has no effect on solid
// colliders of a body, which need rebuildBody instead.
void refreshCollider(ColliderRec& c) {
    if (c.hasOwnObject()) {
        removeOwnObject(c);
        if (c.enabled) addOwnObject(c);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Server

PhysicsServer::PhysicsServer() : impl_(std::make_unique<Impl>()) {}

PhysicsServer::~PhysicsServer() {
    // destroyWorld takes its id off the list, which is what ends the loop.
    while (!impl_->liveWorlds.empty())
        destroyWorld(impl_->liveWorlds.back());
}

WorldId PhysicsServer::createWorld(const WorldDesc& desc) {
    requirePositive(desc.fixedTimeStep, "fixedTimeStep");
    requirePositive(desc.maxSubstep, "maxSubstep");
    if (desc.solverIterations < 1) throw PhysicsError("solverIterations", "must be >= 1");
    requireFinite(desc.gravity, "gravity");
    auto rec = std::make_unique<WorldRec>(desc);
    // Taken before the move; the record stays at the same heap address once the pool owns it.
    WorldRec* w = rec.get();
    w->id = impl_->worlds.insert(std::move(rec));
    impl_->liveWorlds.push_back(w->id);
    return w->id;
}

// Bodies go first and take their joints, wheels and colliders along, then the bodyless colliders,
// and the world record last, because the removals still use its Bullet world. Both loops end
// because a destroyed item erases itself from the list.
void PhysicsServer::destroyWorld(WorldId id) {
    WorldRec& w = impl_->world(id);
    while (!w.bodies.empty())
        impl_->destroyBody(*w.bodies.back());
    while (!w.colliders.empty())
        impl_->destroyCollider(*w.colliders.back());
    auto& live = impl_->liveWorlds;
    live.erase(std::find(live.begin(), live.end(), id));
    impl_->worlds.erase(id);
}

void PhysicsServer::resetWorld(WorldId id, const WorldDesc& desc) {
    requirePositive(desc.fixedTimeStep, "fixedTimeStep");
    requirePositive(desc.maxSubstep, "maxSubstep");
    if (desc.solverIterations < 1) throw PhysicsError("solverIterations", "must be >= 1");
    requireFinite(desc.gravity, "gravity");
    // The settings and the handle are checked before the first body is destroyed. The world's id
    // stays valid across the reset, unlike those of its bodies and colliders.
    WorldRec& w = impl_->world(id);
    while (!w.bodies.empty())
        impl_->destroyBody(*w.bodies.back());
    while (!w.colliders.empty())
        impl_->destroyCollider(*w.colliders.back());
    w.reset(desc);
}

btDiscreteDynamicsWorld& PhysicsServer::bulletWorld(WorldId w) const {
    return *impl_->world(w).dyn;
}

bool PhysicsServer::isValid(WorldId w) const {
    return impl_->worlds.get(w) != nullptr;
}

void PhysicsServer::setGravity(WorldId id, Vec3 g) {
    requireFinite(g, "gravity");
    WorldRec& w = impl_->world(id);
    w.desc.gravity = g;
    // Must come before the loop, because applyBodyFlags copies gravity from the Bullet world to
    // each body. Sleeping dynamic bodies are woken so that they react to the change.
    w.dyn->setGravity(toBt(g));
    for (BodyRec* b : w.bodies) {
        applyBodyFlags(*b);
        if (b->isDynamic()) wake(*b);
    }
}

Vec3 PhysicsServer::gravity(WorldId id) const {
    return impl_->world(id).desc.gravity;
}

void PhysicsServer::setLayersCollide(WorldId id, int a, int b, bool collide) {
    WorldRec& w = impl_->world(id);
    w.desc.layers.set(a, b, collide);
    // Pairs are filtered when they are made, so every object is re-added.
    for (BodyRec* body : w.bodies)
        rebuildBody(*body);
    // Covers triggers and bodyless colliders; the solid ones on bodies were re-added by the loop
    // before.
    for (ColliderRec* c : w.colliders)
        refreshCollider(*c);
}

bool PhysicsServer::layersCollide(WorldId id, int a, int b) const {
    return impl_->world(id).desc.layers.collides(a, b);
}

int PhysicsServer::lastSubstepCount(WorldId id) const {
    return impl_->world(id).lastSubsteps;
}

namespace {

void gatherEvents(WorldRec& w);

// Advances the world by dt. Event lists hold the results of one step, so they are emptied first;
// then come the substeps, the trimming of the awake list and the events.
void stepWorld(WorldRec& w, float dt) {
    w.triggerEnters.clear();
    w.triggerExits.clear();
    w.collisionEnters.clear();
    w.collisionStays.clear();
    w.collisionExits.clear();
    // Exits queued since the last step by destroyed, disabled or switched colliders become the
    // first exits of this one. The target lists were just cleared, so the swap also empties the
    // pending ones.
    w.triggerExits.swap(w.pendingTriggerExits);
    w.collisionExits.swap(w.pendingCollisionExits);

    // Sleeping bodies are at rest (Bullet zeroes their velocity), so only awake ones are read.
    for (BodyRec* b : w.awake) {
        // Kept from before the solver runs, so that events can report the speed of an impact
        // rather than what is left after it.
        b->startLinear = b->rb->getLinearVelocity();
        b->startAngular = b->rb->getAngularVelocity();
        if (b->kinematic && !b->hasTarget) {
            // Otherwise the velocity left from the last moveKinematic would go on pushing bodies
            // in contact with this one.
            b->rb->setLinearVelocity(btVector3(0, 0, 0));
            b->rb->setAngularVelocity(btVector3(0, 0, 0));
        }
    }

    // Splits dt so that no substep is noticeably longer than maxSubstep. With a limit of 0.01, dt
    // = 0.025 gives 3 substeps of about 0.0083. The small subtraction stops rounding from adding
    // one: a ratio of 2.0000002 still gives 2.
    int n = std::max(1, int(std::ceil(dt / w.desc.maxSubstep - 1e-3f)));
    btScalar h = dt / btScalar(n);
    w.lastSubsteps = n;
    for (int s = 0; s < n; ++s) {
        // By index: a wheel may wake the body it stands on.
        for (size_t i = 0; i < w.awake.size(); ++i) {
            BodyRec* b = w.awake[i];
            btRigidBody& rb = *b->rb;
            if (b->hasTarget) {
                // Runs up to exactly 1 in the last substep: with n = 4 it is 0.25, 0.5, 0.75, 1.
                btScalar t = btScalar(s + 1) / btScalar(n);
                btTransform next;
                next.setOrigin(b->targetStart.getOrigin().lerp(b->target.getOrigin(), t));
                next.setRotation(b->targetStart.getRotation().slerp(b->target.getRotation(), t));
                btVector3 lin, ang;
                // The velocity that carries the body to its next pose within h, so that contacts
                // and friction feel the motion. It must be computed before the transform is
                // overwritten.
                btTransformUtil::calculateVelocity(rb.getWorldTransform(), next, h, lin, ang);
                // Bullet derives a kinematic body's velocity again from the interpolation
                // transform to the world transform, so the former has to hold the pose before this
                // substep.
                rb.setInterpolationWorldTransform(rb.getWorldTransform());
                rb.setWorldTransform(next);
                rb.setLinearVelocity(lin);
                rb.setAngularVelocity(ang);
                continue;
            }
            if (!b->isDynamic() || !rb.isActive()) continue;
            // Dividing instead of subtracting slows the body without ever reversing it, however
            // large drag * h is. With drag 2 and h 0.01 the velocity is divided by 1.02.
            if (b->drag > 0) rb.setLinearVelocity(rb.getLinearVelocity() / (1 + b->drag * h));
            if (b->angularDrag > 0)
                rb.setAngularVelocity(rb.getAngularVelocity() / (1 + b->angularDrag * h));
            // Bullet clears applied forces after each stepSimulation, so the stored force is
            // applied again in every substep and acts over the full dt.
            if (!b->force.isZero()) rb.applyCentralForce(b->force);
            if (!b->torque.isZero()) rb.applyTorque(b->torque);
        }
        // Triggers are separate objects and do not follow their body by themselves. Bodies that
        // are not listed have not moved, so theirs are skipped.
        for (ColliderRec* c : w.attachedTriggers)
            if (c->body->listed) c->object->setWorldTransform(triggerTransform(*c));
        prepareWheels(w, h);
        // With 0 as the maximum number of substeps, Bullet takes one step of exactly h and keeps
        // no leftover time.
        w.dyn->stepSimulation(h, 0, h);
        projectJoints(w);
    }
    // The last substep moved the bodies again, so the triggers are brought to the final pose.
    for (ColliderRec* c : w.attachedTriggers)
        if (c->body->listed) c->object->setWorldTransform(triggerTransform(*c));
    w.moved.clear();
    size_t keep = 0;
    // Compacts the list in place: bodies still awake move to the front and the rest are dropped by
    // the resize. Bodies that fell asleep in this step are still put in moved, so readers get
    // their resting pose.
    for (BodyRec* b : w.awake) {
        b->force.setZero();
        b->torque.setZero();
        const bool moving = b->hasTarget;
        if (b->hasTarget) {
            // Sets the exact target, free of interpolation rounding. Clearing hasTarget makes one
            // moveKinematic last for one step.
            b->rb->setWorldTransform(b->target);
            b->rb->setInterpolationWorldTransform(b->target);
            b->hasTarget = false;
        }
        w.moved.push_back(b->id);
        // A kinematic body left where it is goes to sleep like a dynamic one at rest, so a
        // field of props costs nothing while no one touches them; a move wakes it.
        if (b->kinematic && b->allowSleep && b->wheels.empty() && b->rb->isActive()) {
            // Counts the time without a target. With steps of 1/60 s, a body left alone sleeps
            // after about 60 of them; a move sets the count back to 0.
            b->idleSeconds = moving ? 0 : b->idleSeconds + dt;
            if (b->idleSeconds >= kKinematicSleepSeconds)
                b->rb->forceActivationState(ISLAND_SLEEPING);
        }
        if (b->rb->isActive()) {
            w.awake[keep++] = b;
        } else {
            b->listed = false;
            // velocityAt also reads these for sleeping bodies, which the loop at the start of the
            // step no longer refreshes.
            b->startLinear.setZero();
            b->startAngular.setZero();
        }
    }
    w.awake.resize(keep);
    // Copies each body's sleep state to its triggers, since Bullet manages the body's state but
    // not that of a separate object.
    for (ColliderRec* c : w.attachedTriggers)
        if (bool on = c->body->rb->isActive(); on != c->object->isActive())
            c->object->forceActivationState(on ? ACTIVE_TAG : ISLAND_SLEEPING);
    gatherEvents(w);
}

// The velocity at world point p from the start of the step: linear part plus spin times distance
// from the centre of mass. No body or a static one counts as still.
btVector3 velocityAt(const BodyRec* b, const btVector3& p) {
    if (!b || !b->movable()) return {0, 0, 0};
    return b->startLinear + b->startAngular.cross(p - b->rb->getCenterOfMassPosition());
}

// Turns Bullet's contact points into one entry per collider pair, then compares them with the
// pairs of the last step. It works in three stages: collect the points, sort and merge them by
// pair, and walk the old and new lists side by side.
void gatherEvents(WorldRec& w) {
    w.found.clear();
    btDispatcher& d = *w.dispatcher;
    int order = 0;
    for (int i = 0; i < d.getNumManifolds(); ++i) {
        const btPersistentManifold* m = d.getManifoldByIndexInternal(i);
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            ColliderRec* c0 = colliderOf(m->getBody0(), pt.m_index0);
            ColliderRec* c1 = colliderOf(m->getBody1(), pt.m_index1);
            // Contacts that cannot be traced to two different colliders give no event.
            if (!c0 || !c1 || c0 == c1) continue;
            bool trig = c0->trigger || c1->trigger;
            // Bullet keeps points for shapes that are near but still apart, with a positive
            // distance, so those have to be dropped here.
            if (pt.getDistance() > (trig ? 0.0f : kContactOffset)) continue;
            // Puts the lower index in a. The points, normal and velocities below have to be
            // swapped to match.
            bool swap = c1->id.index < c0->id.index;
            ColliderRec* a = swap ? c1 : c0;
            ColliderRec* b = swap ? c0 : c1;
            PairState p;
            p.key = pairKey(a->id, b->id);
            p.trigger = trig;
            // Holds two things: the sequence number above the low bit, which keeps Bullet's order
            // when sorting, and the low bit for toTriggerEvent. The third point kept, with a as
            // trigger, gives 2 * 2 + 1 = 5.
            p.order = order++ * 2 + (a->trigger ? 1 : 0);
            // True while a movable side is awake. Bullet keeps the contacts of sleeping pairs, and
            // without this a resting stack would report stays forever.
            p.awake = (a->body && a->body->rb->isActive() && a->body->movable()) ||
                      (b->body && b->body->rb->isActive() && b->body->movable());
            CollisionEvent& e = p.ev;
            e.a = a->id;
            e.b = b->id;
            e.bodyA = a->body ? a->body->id : BodyId{};
            e.bodyB = b->body ? b->body->id : BodyId{};
            e.userDataA = a->userData;
            e.userDataB = b->userData;
            // Bullet's normal points from its second object to its first. After the swap b is the
            // first object, so the point on A is taken and the normal negated; either way the
            // point lies on b and the normal runs from b to a.
            btVector3 onB = swap ? pt.m_positionWorldOnA : pt.m_positionWorldOnB;
            btVector3 normal = swap ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
            // The velocity of b as seen from a: with a at rest and b falling at 3, the result is 3
            // downwards.
            e.relativeVelocity = toLh(velocityAt(b->body, onB) - velocityAt(a->body, onB));
            e.pointCount = 1;
            e.points[0] = {toLh(onB), toLh(normal), pt.getDistance()};
            w.found.push_back(p);
        }
    }
    // The order values are unique, so the result does not depend on how std::sort treats equal
    // items.
    std::sort(w.found.begin(), w.found.end(), [](const PairState& x, const PairState& y) {
        return x.key != y.key ? x.key < y.key : x.order < y.order;
    });
    // Merge the points of each pair into its first entry.
    size_t out = 0;
    // The first entry of a pair keeps its relative velocity and takes in up to three more points;
    // further ones are dropped. Entries are written at or before the one being read, so nothing
    // unread is lost.
    for (size_t i = 0; i < w.found.size(); ++i) {
        if (out > 0 && w.found[out - 1].key == w.found[i].key) {
            CollisionEvent& e = w.found[out - 1].ev;
            if (e.pointCount < 4) e.points[e.pointCount++] = w.found[i].ev.points[0];
            w.found[out - 1].awake = w.found[out - 1].awake || w.found[i].awake;
            continue;
        }
        w.found[out++] = w.found[i];
    }
    w.found.resize(out);

    auto enter = [&](const PairState& p) {
        if (p.trigger)
            w.triggerEnters.push_back(toTriggerEvent(p));
        else
            w.collisionEnters.push_back(p.ev);
    };
    auto exit = [&](const PairState& p) {
        if (p.trigger)
            w.triggerExits.push_back(toTriggerEvent(p));
        else
            w.collisionExits.push_back(p.ev);
    };
    // Both lists are sorted by key. A key found only in the old list is an exit, one only in the
    // new list an enter, and one in both a stay if the pair is solid and awake. Old keys {3, 5}
    // against new keys {5, 8} give exit 3, stay 5, enter 8.
    size_t i = 0, j = 0;
    while (i < w.touching.size() || j < w.found.size()) {
        if (j == w.found.size() || (i < w.touching.size() && w.touching[i].key < w.found[j].key)) {
            exit(w.touching[i++]);
        } else if (i == w.touching.size() || w.found[j].key < w.touching[i].key) {
            enter(w.found[j++]);
        } else {
            const PairState& p = w.found[j];
            // A trigger that became solid (or back) between steps is a new pair.
            if (p.trigger != w.touching[i].trigger) {
                exit(w.touching[i]);
                enter(p);
            } else if (!p.trigger && p.awake) {
                w.collisionStays.push_back(p.ev);
            }
            ++i;
            ++j;
        }
    }
    // The sorted new pairs become the remembered ones, and the old buffer is reused as found in
    // the next step.
    w.touching.swap(w.found);
}

} // namespace

void PhysicsServer::step(WorldId id) {
    WorldRec& w = impl_->world(id);
    stepWorld(w, w.desc.fixedTimeStep);
}

void PhysicsServer::step(WorldId id, float dt) {
    requirePositive(dt, "dt");
    stepWorld(impl_->world(id), dt);
}

// The spans returned here and below point into the world's own vectors. The next step or a reset
// overwrites them, so callers must copy what they want to keep.
std::span<const TriggerEvent> PhysicsServer::triggerEnters(WorldId w) const {
    return impl_->world(w).triggerEnters;
}
std::span<const TriggerEvent> PhysicsServer::triggerExits(WorldId w) const {
    return impl_->world(w).triggerExits;
}
std::span<const CollisionEvent> PhysicsServer::collisionEnters(WorldId w) const {
    return impl_->world(w).collisionEnters;
}
std::span<const CollisionEvent> PhysicsServer::collisionStays(WorldId w) const {
    return impl_->world(w).collisionStays;
}
std::span<const CollisionEvent> PhysicsServer::collisionExits(WorldId w) const {
    return impl_->world(w).collisionExits;
}
std::span<const BodyId> PhysicsServer::movedBodies(WorldId w) const {
    return impl_->world(w).moved;
}

// ---------------------------------------------------------------------------------------------
// Bodies

BodyId PhysicsServer::createBody(WorldId wid, const BodyDesc& d) {
    WorldRec& w = impl_->world(wid);
    if (d.type == BodyType::Dynamic) {
        if (d.mass < 0) throw PhysicsError("mass", "must not be negative");
        // Zero, NaN and infinity pass the test above and are refused here.
        requirePositive(d.mass, "mass");
    }
    requireNonNegative(d.drag, "drag");
    requireNonNegative(d.angularDrag, "angularDrag");
    requireNonNegative(d.ccdMotionThreshold, "ccdMotionThreshold");
    requireNonNegative(d.ccdSweptSphereRadius, "ccdSweptSphereRadius");
    requireFinite(d.pose.position, "pose.position");
    requireFinite(d.centerOfMass, "centerOfMass");
    if (d.inertia.x < 0 || d.inertia.y < 0 || d.inertia.z < 0)
        throw PhysicsError("inertia", "must not be negative");

    auto rec = std::make_unique<BodyRec>();
    BodyRec& b = *rec;
    b.world = &w;
    b.type = d.type;
    b.kinematic = d.type == BodyType::Kinematic;
    // A kinematic body can turn dynamic through setKinematic and then needs a usable mass, so a
    // missing one becomes 1 kg.
    b.massKg = d.type == BodyType::Dynamic ? d.mass : (d.mass > 0 ? d.mass : 1);
    b.com = d.centerOfMass;
    b.inertiaOverride = d.inertia;
    b.drag = d.drag;
    b.angularDrag = d.angularDrag;
    b.useGravity = d.useGravity;
    b.allowSleep = d.allowSleep;
    b.ccd = d.continuousCollision;
    b.ccdThreshold = d.ccdMotionThreshold;
    b.ccdRadius = d.ccdSweptSphereRadius;
    b.freezeRotation = d.freezeRotation;
    b.freezePosition = d.freezePosition;
    b.userData = d.userData;
    b.tag.body = &b;
    b.compound = std::make_unique<btCompoundShape>(false, 0);
    // Built with mass 0; rebuildBody sets the real mass, inertia and flags afterwards.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, b.compound.get());
    info.m_startWorldTransform = toBt(d.pose) * b.comOffset();
    info.m_linearSleepingThreshold = kSleepLinear;
    info.m_angularSleepingThreshold = kSleepAngular;
    b.rb = std::make_unique<btRigidBody>(info);
    b.rb->setUserPointer(&b.tag);
    // Must come before setMotionState, which makes Bullet call getWorldTransform at once, and that
    // reads the body through this pointer.
    b.motion.body = &b;
    b.rb->setMotionState(&b.motion);
    b.id = impl_->bodies.insert(std::move(rec));
    w.bodies.push_back(&b);
    rebuildBody(b);
    if (b.isDynamic()) {
        b.rb->setLinearVelocity(toBt(d.linearVelocity));
        b.rb->setAngularVelocity(toBt(d.angularVelocity));
    }
    return b.id;
}

// Joints and wheels go while the body is still whole, then the colliders, then the rigid body.
// Removing a solid collider rebuilds the body and can put it back on the awake list, so that list
// is cleaned only after them.
void PhysicsServer::Impl::destroyBody(BodyRec& b) {
    while (!b.joints.empty())
        destroyJoint(*b.joints.back());
    while (!b.wheels.empty())
        destroyWheel(*b.wheels.back());
    while (!b.colliders.empty())
        destroyCollider(*b.colliders.back());
    WorldRec& w = *b.world;
    if (b.rb->isInWorld()) w.dyn->removeRigidBody(b.rb.get());
    w.bodies.erase(std::find(w.bodies.begin(), w.bodies.end(), &b));
    if (b.listed) w.awake.erase(std::find(w.awake.begin(), w.awake.end(), &b));
    bodies.erase(b.id);
}

void PhysicsServer::destroyBody(BodyId id) {
    impl_->destroyBody(impl_->body(id));
}
bool PhysicsServer::isValid(BodyId b) const {
    return impl_->bodies.get(b) != nullptr;
}
BodyType PhysicsServer::bodyType(BodyId b) const {
    return impl_->body(b).type;
}
WorldId PhysicsServer::bodyWorld(BodyId b) const {
    return impl_->body(b).world->id;
}

Pose PhysicsServer::pose(BodyId id) const {
    return impl_->body(id).originPose();
}

// Teleports the body and cancels a pending moveKinematic; its velocity is kept. Both transforms
// are set so that Bullet does not read the jump as motion.
void PhysicsServer::setPose(BodyId id, const Pose& p) {
    requireFinite(p.position, "pose.position");
    BodyRec& b = impl_->body(id);
    btTransform t = toBt(Pose{p.position, p.rotation.normalized()}) * b.comOffset();
    b.rb->setWorldTransform(t);
    b.rb->setInterpolationWorldTransform(t);
    b.hasTarget = false;
    // Bullet refreshes only the bounds of active objects in a step, so a static body would
    // otherwise keep its old ones.
    b.world->dyn->updateSingleAabb(b.rb.get());
    for (ColliderRec* c : b.colliders)
        if (c->inWorld) {
            c->object->setWorldTransform(triggerTransform(*c));
            b.world->dyn->updateSingleAabb(c->object.get());
        }
    if (b.movable()) wake(b);
}

// Only stores the target; the motion happens over the substeps of the next step. If called more
// than once before that, the last target wins. The wake is needed because stepWorld visits only
// the awake list.
void PhysicsServer::moveKinematic(BodyId id, const Pose& target) {
    requireFinite(target.position, "pose.position");
    BodyRec& b = impl_->body(id);
    if (!b.kinematic) throw PhysicsError("body", "moveKinematic needs a kinematic body");
    b.targetStart = b.rb->getWorldTransform();
    b.target = toBt(Pose{target.position, target.rotation.normalized()}) * b.comOffset();
    b.hasTarget = true;
    wake(b);
}

Vec3 PhysicsServer::linearVelocity(BodyId id) const {
    return toLh(impl_->body(id).rb->getLinearVelocity());
}
void PhysicsServer::setLinearVelocity(BodyId id, Vec3 v) {
    requireFinite(v, "linearVelocity");
    BodyRec& b = impl_->body(id);
    if (!b.isDynamic()) return;
    // Writing a velocity bypasses Bullet's axis factors, so frozen axes are zeroed here. Bodies
    // that are not dynamic ignore the call.
    b.rb->setLinearVelocity(toBt(v) * b.rb->getLinearFactor());
    wake(b);
}
Vec3 PhysicsServer::angularVelocity(BodyId id) const {
    return toLh(impl_->body(id).rb->getAngularVelocity());
}
void PhysicsServer::setAngularVelocity(BodyId id, Vec3 v) {
    requireFinite(v, "angularVelocity");
    BodyRec& b = impl_->body(id);
    if (!b.isDynamic()) return;
    b.rb->setAngularVelocity(toBt(v) * b.rb->getAngularFactor());
    wake(b);
}
Vec3 PhysicsServer::pointVelocity(BodyId id, Vec3 p) const {
    const btRigidBody& rb = *impl_->body(id).rb;
    return toLh(rb.getVelocityInLocalPoint(toBt(p) - rb.getCenterOfMassPosition()));
}

float PhysicsServer::mass(BodyId id) const {
    return impl_->body(id).massKg;
}
void PhysicsServer::setMass(BodyId id, float kg) {
    if (kg < 0) throw PhysicsError("mass", "must not be negative");
    requirePositive(kg, "mass");
    BodyRec& b = impl_->body(id);
    b.massKg = kg;
    // Recomputes the inertia for the new mass. On a body that is not dynamic the value is just
    // stored and the solver mass stays 0.
    applyMass(b);
}

Vec3 PhysicsServer::centerOfMass(BodyId id) const {
    return impl_->body(id).com;
}
void PhysicsServer::setCenterOfMass(BodyId id, Vec3 local) {
    requireFinite(local, "centerOfMass");
    BodyRec& b = impl_->body(id);
    // Read before com changes, so that the origin stays where it is and only Bullet's centre
    // moves. From an origin at (0, 0, 0) with com set to (0, 1, 0), Bullet's transform goes to (0,
    // 1, 0).
    Pose p = b.originPose();
    b.com = local;
    btTransform t = toBt(p) * b.comOffset();
    b.rb->setWorldTransform(t);
    b.rb->setInterpolationWorldTransform(t);
    // Child shapes and joint frames are held relative to the centre of mass, so both have to be
    // placed anew.
    rebuildBody(b);
    refreshJoints(b);
}

void PhysicsServer::setDrag(BodyId id, float drag) {
    requireNonNegative(drag, "drag");
    impl_->body(id).drag = drag;
}
void PhysicsServer::setAngularDrag(BodyId id, float drag) {
    requireNonNegative(drag, "angularDrag");
    impl_->body(id).angularDrag = drag;
}
float PhysicsServer::drag(BodyId id) const {
    return impl_->body(id).drag;
}
float PhysicsServer::angularDrag(BodyId id) const {
    return impl_->body(id).angularDrag;
}

void PhysicsServer::setKinematic(BodyId id, bool kinematic) {
    BodyRec& b = impl_->body(id);
    if (b.type == BodyType::Static) throw PhysicsError("body", "a static body cannot be kinematic");
    if (b.kinematic == kinematic) return;
    // Bullet's static triangle mesh shape supports no moving mass, so the switch is refused before
    // anything has changed. Trigger meshes are separate objects and do not matter here.
    if (!kinematic)
        for (ColliderRec* c : b.colliders)
            if (c->shape == ShapeType::TriangleMesh && !c->trigger)
                throw PhysicsError("shape", "a triangle mesh cannot be on a dynamic body");
    b.kinematic = kinematic;
    b.hasTarget = false;
    b.rb->setLinearVelocity(btVector3(0, 0, 0));
    b.rb->setAngularVelocity(btVector3(0, 0, 0));
    rebuildBody(b);
    refreshJoints(b);
}
bool PhysicsServer::isKinematic(BodyId id) const {
    return impl_->body(id).kinematic;
}

void PhysicsServer::setUseGravity(BodyId id, bool on) {
    BodyRec& b = impl_->body(id);
    b.useGravity = on;
    // Wakes the body as well, so a sleeper starts to fall when gravity is switched on.
    applyBodyFlags(b);
}
bool PhysicsServer::usesGravity(BodyId id) const {
    return impl_->body(id).useGravity;
}

void PhysicsServer::setFreezeRotation(BodyId id, Axes axes) {
    BodyRec& b = impl_->body(id);
    b.freezeRotation = axes;
    b.rb->setAngularFactor(axisFactor(axes));
    // The factor only limits later changes; the motion already present on a frozen axis has to be
    // removed separately.
    b.rb->setAngularVelocity(b.rb->getAngularVelocity() * axisFactor(axes));
}
void PhysicsServer::setFreezePosition(BodyId id, Axes axes) {
    BodyRec& b = impl_->body(id);
    b.freezePosition = axes;
    b.rb->setLinearFactor(axisFactor(axes));
    b.rb->setLinearVelocity(b.rb->getLinearVelocity() * axisFactor(axes));
}

void PhysicsServer::setContinuousCollision(BodyId id, bool on, float threshold, float radius) {
    requireNonNegative(threshold, "ccdMotionThreshold");
    requireNonNegative(radius, "ccdSweptSphereRadius");
    BodyRec& b = impl_->body(id);
    b.ccd = on;
    b.ccdThreshold = threshold;
    b.ccdRadius = radius;
    applyCcd(b);
}

namespace {
// Force and Acceleration are stored and act throughout the next step, after which stepWorld clears
// them. Impulse and VelocityChange alter the velocity at once.
void addForceImpl(BodyRec& b, const btVector3& f, const btVector3& torque, ForceMode mode) {
    if (!b.isDynamic()) return;
    btRigidBody& rb = *b.rb;
    switch (mode) {
    case ForceMode::Force:
        b.force += f;
        b.torque += torque;
        break;
    case ForceMode::Acceleration:
        // An acceleration of 3 on a body of 2 kg is stored as a force of 6. The torque is scaled
        // by the world-space inertia in the same way.
        b.force += f * b.massKg;
        b.torque += rb.getInvInertiaTensorWorld().inverse() * torque;
        break;
    case ForceMode::Impulse:
        rb.applyCentralImpulse(f);
        rb.applyTorqueImpulse(torque);
        break;
    case ForceMode::VelocityChange:
        // Multiplying by the mass cancels the division inside the impulse, so the velocity changes
        // by f on the free axes.
        rb.applyCentralImpulse(f * b.massKg);
        rb.setAngularVelocity(rb.getAngularVelocity() + torque * rb.getAngularFactor());
        break;
    }
    wake(b);
}
} // namespace

void PhysicsServer::addForce(BodyId id, Vec3 f, ForceMode mode) {
    requireFinite(f, "force");
    addForceImpl(impl_->body(id), toBt(f), btVector3(0, 0, 0), mode);
}
void PhysicsServer::addTorque(BodyId id, Vec3 t, ForceMode mode) {
    requireFinite(t, "torque");
    addForceImpl(impl_->body(id), btVector3(0, 0, 0), toBt(t), mode);
}
void PhysicsServer::addForceAtPosition(BodyId id, Vec3 f, Vec3 p, ForceMode mode) {
    requireFinite(f, "force");
    requireFinite(p, "position");
    BodyRec& b = impl_->body(id);
    // The lever arm from the centre of mass. An arm of (1, 0, 0) and a force of (0, 1, 0) give a
    // torque of (0, 0, 1).
    btVector3 r = toBt(p) - b.rb->getCenterOfMassPosition();
    addForceImpl(b, toBt(f), r.cross(toBt(f)), mode);
}

// Only dynamic bodies count: a kinematic body that stepWorld put to sleep still gives false.
bool PhysicsServer::isSleeping(BodyId id) const {
    const BodyRec& b = impl_->body(id);
    return b.isDynamic() && !b.rb->isActive();
}
void PhysicsServer::wakeUp(BodyId id) {
    BodyRec& b = impl_->body(id);
    if (b.isDynamic()) {
        b.rb->activate(true);
        markAwake(b);
    }
}
void PhysicsServer::sleep(BodyId id) {
    BodyRec& b = impl_->body(id);
    // A body that may not sleep is in a state that setActivationState does not replace, so it is
    // left alone. The body stays on the awake list until the end of the next step.
    if (!b.isDynamic() || !b.allowSleep) return;
    b.rb->setActivationState(ISLAND_SLEEPING);
    b.rb->setLinearVelocity(btVector3(0, 0, 0));
    b.rb->setAngularVelocity(btVector3(0, 0, 0));
}
uint64_t PhysicsServer::userData(BodyId id) const {
    return impl_->body(id).userData;
}
void PhysicsServer::setUserData(BodyId id, uint64_t data) {
    impl_->body(id).userData = data;
}

// ---------------------------------------------------------------------------------------------
// Colliders

ColliderDesc ColliderDesc::box(Vec3 halfExtents) {
    ColliderDesc d;
    d.shape = ShapeType::Box;
    d.halfExtents = halfExtents;
    return d;
}
ColliderDesc ColliderDesc::sphere(float radius) {
    ColliderDesc d;
    d.shape = ShapeType::Sphere;
    d.radius = radius;
    return d;
}
// The height is the full length including both caps. Axis 0 is X, 1 is Y and 2 is Z.
ColliderDesc ColliderDesc::capsule(float radius, float height, int axis) {
    ColliderDesc d;
    d.shape = ShapeType::Capsule;
    d.radius = radius;
    d.height = height;
    d.axis = axis;
    return d;
}
ColliderDesc ColliderDesc::triangleMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices) {
    ColliderDesc d;
    d.shape = ShapeType::TriangleMesh;
    d.points = std::move(vertices);
    d.indices = std::move(indices);
    return d;
}
ColliderDesc ColliderDesc::convexMesh(std::vector<Vec3> points) {
    ColliderDesc d;
    d.shape = ShapeType::ConvexMesh;
    d.points = std::move(points);
    return d;
}

// Checked before anything changes, so a refused collider leaves the world as it was.
BodyRec* PhysicsServer::Impl::colliderBody(const WorldRec& w, BodyId id,
                                           const ColliderDesc& d) const {
    BodyRec* b = nullptr;
    // A null id means a collider without a body, which stands still in the world.
    if (id) {
        b = &body(id);
        if (b->world != &w) throw PhysicsError("body", "belongs to another world");
    }
    validateCollider(d);
    if (d.shape == ShapeType::TriangleMesh && b && !d.isTrigger && b->isDynamic())
        throw PhysicsError("shape", "a triangle mesh cannot be on a dynamic body");
    return b;
}

namespace {
// The settings a description gives a collider, which now belongs to `body` (or none).
void takeDesc(ColliderRec& c, const ColliderDesc& d, BodyRec* body) {
    // Overwrites the body and trigger fields that say which lists the collider is in, so
    // rebuildCollider has to detach it first.
    c.body = body;
    c.shape = d.shape;
    c.pose = {d.pose.position, d.pose.rotation.normalized()};
    c.layer = d.layer;
    c.trigger = d.isTrigger;
    c.enabled = d.enabled;
    c.friction = d.friction;
    c.restitution = d.restitution;
    c.userData = d.userData;
    c.tag.body = body;
}

// A built collider into its world and onto its body.
void attach(WorldRec& w, ColliderRec& c) {
    // A trigger joins attachedTriggers so that stepWorld carries it along with its body. A solid
    // collider on a body has no object; rebuildBody adds its shape to the compound.
    if (c.hasOwnObject()) {
        makeOwnObject(c);
        if (c.enabled) addOwnObject(c);
    }
    if (c.body) {
        c.body->colliders.push_back(&c);
        if (c.trigger)
            w.attachedTriggers.push_back(&c);
        else
            rebuildBody(*c.body);
    }
}
} // namespace

ColliderId PhysicsServer::createCollider(WorldId wid, const ColliderDesc& d, BodyId bodyId) {
    WorldRec& w = impl_->world(wid);
    BodyRec* body = impl_->colliderBody(w, bodyId, d);

    auto rec = std::make_unique<ColliderRec>();
    ColliderRec& c = *rec;
    c.world = &w;
    takeDesc(c, d, body);
    c.tag.collider = &c;
    buildShape(c, d);
    // The record is complete by now, and c stays valid because the pool takes over the same heap
    // object.
    c.id = impl_->colliders.insert(std::move(rec));
    w.colliders.push_back(&c);
    attach(w, c);
    return c.id;
}

// Swaps shape, settings and body while the id stays the same. Remembered pairs are not ended here;
// the next step settles them by comparing keys.
void PhysicsServer::rebuildCollider(ColliderId id, const ColliderDesc& d, BodyId bodyId) {
    ColliderRec& c = impl_->collider(id);
    WorldRec& w = *c.world;
    BodyRec* body = impl_->colliderBody(w, bodyId, d);

    // Out of the world and of its old body, whose compound must let go of the old shape first.
    removeOwnObject(c);
    if (BodyRec* old = c.body) {
        old->colliders.erase(std::find(old->colliders.begin(), old->colliders.end(), &c));
        if (c.trigger)
            w.attachedTriggers.erase(
                std::find(w.attachedTriggers.begin(), w.attachedTriggers.end(), &c));
        else
            rebuildBody(*old);
    }
    // buildShape fills meshData and rayGrid only for triangle meshes and appends to vertices, so
    // parts of an old mesh would otherwise remain.
    c.object.reset();
    c.meshData.reset();
    c.rayGrid.reset();
    c.btShape.reset();
    c.vertices.clear();
    c.indices.clear();

    takeDesc(c, d, body);
    c.childIndex = -1;
    buildShape(c, d);
    attach(w, c);
}

// Reports the pairs as of the last step, less those ended since. The collider may be on either
// side, so it can be the trigger or the one inside it.
size_t PhysicsServer::touchingTriggers(ColliderId id, std::vector<TriggerEvent>& out) const {
    out.clear();
    const ColliderRec& c = impl_->collider(id);
    for (const PairState& p : c.world->touching)
        if (p.trigger && (p.ev.a == id || p.ev.b == id)) out.push_back(toTriggerEvent(p));
    return out.size();
}

// The pairs are ended first, while the id is still in use. A solid collider leaves its body's
// compound before its shape is freed, and the record goes last because c refers to it.
void PhysicsServer::Impl::destroyCollider(ColliderRec& c) {
    WorldRec& w = *c.world;
    endPairs(w, c.id);
    removeOwnObject(c);
    if (c.body) {
        BodyRec& b = *c.body;
        b.colliders.erase(std::find(b.colliders.begin(), b.colliders.end(), &c));
        if (c.trigger)
            w.attachedTriggers.erase(
                std::find(w.attachedTriggers.begin(), w.attachedTriggers.end(), &c));
        else
            rebuildBody(b);
    }
    w.colliders.erase(std::find(w.colliders.begin(), w.colliders.end(), &c));
    colliders.erase(c.id);
}

void PhysicsServer::destroyCollider(ColliderId id) {
    impl_->destroyCollider(impl_->collider(id));
}
bool PhysicsServer::isValid(ColliderId c) const {
    return impl_->colliders.get(c) != nullptr;
}

void PhysicsServer::setEnabled(ColliderId id, bool on) {
    ColliderRec& c = impl_->collider(id);
    if (c.enabled == on) return;
    c.enabled = on;
    // The collider leaves the world now, but its exit events appear with the next step.
    if (!on) endPairs(*c.world, c.id);
    if (c.hasOwnObject())
        refreshCollider(c);
    else
        rebuildBody(*c.body);
}
bool PhysicsServer::isEnabled(ColliderId id) const {
    return impl_->collider(id).enabled;
}

void PhysicsServer::setTrigger(ColliderId id, bool trigger) {
    ColliderRec& c = impl_->collider(id);
    if (c.trigger == trigger) return;
    // Checked before anything changes, since turning solid would put the mesh into a dynamic
    // body's compound.
    if (!trigger && c.shape == ShapeType::TriangleMesh && c.body && c.body->isDynamic())
        throw PhysicsError("shape", "a triangle mesh cannot be on a dynamic body");
    WorldRec& w = *c.world;
    endPairs(w, c.id);
    // Has to happen before makeOwnObject or the reset below frees the object, because the Bullet
    // world still points to it.
    removeOwnObject(c);
    c.trigger = trigger;
    if (c.body) {
        auto& list = w.attachedTriggers;
        if (trigger)
            list.push_back(&c);
        else
            list.erase(std::find(list.begin(), list.end(), &c));
    }
    // A bodyless collider has its own object in both roles, but the flags differ, so it is made
    // again. One on a body gains or loses its object here, and the rebuild below takes it out of
    // the compound or puts it in.
    if (c.hasOwnObject()) {
        makeOwnObject(c);
        if (c.enabled) addOwnObject(c);
    } else {
        c.object.reset();
    }
    if (c.body) rebuildBody(*c.body);
}
bool PhysicsServer::isTrigger(ColliderId id) const {
    return impl_->collider(id).trigger;
}

void PhysicsServer::setLayer(ColliderId id, int layer) {
    checkLayer(layer);
    ColliderRec& c = impl_->collider(id);
    if (c.layer == layer) return;
    c.layer = layer;
    // A changed layer takes effect only when the object is added again, on its own or with its
    // body.
    if (c.hasOwnObject())
        refreshCollider(c);
    else
        rebuildBody(*c.body);
}
int PhysicsServer::layer(ColliderId id) const {
    return impl_->collider(id).layer;
}
BodyId PhysicsServer::colliderBody(ColliderId id) const {
    const ColliderRec& c = impl_->collider(id);
    return c.body ? c.body->id : BodyId{};
}
Pose PhysicsServer::colliderPose(ColliderId id) const {
    const ColliderRec& c = impl_->collider(id);
    return c.body ? c.body->originPose() * c.pose : c.pose;
}
void PhysicsServer::setColliderPose(ColliderId id, const Pose& p) {
    requireFinite(p.position, "pose.position");
    ColliderRec& c = impl_->collider(id);
    c.pose = {p.position, p.rotation.normalized()};
    if (c.hasOwnObject()) {
        c.object->setWorldTransform(triggerTransform(c));
        if (c.inWorld) c.world->dyn->updateSingleAabb(c.object.get());
        return;
    }
    // Without an object of its own the collider is a solid one on a body, so body is not null.
    BodyRec& b = *c.body;
    if (c.childIndex < 0) return; // disabled: placed when enabled
    // A shape used directly has no offset of its own, so moving it off the origin needs the
    // compound that rebuildBody switches to.
    if (b.rb->getCollisionShape() != b.compound.get()) return rebuildBody(b); // was used directly
    b.compound->updateChildTransform(c.childIndex, b.comOffset().inverse() * toBt(c.pose), true);
    // The inertia depends on where the children sit, so it is computed again after the move.
    applyMass(b);
    b.world->dyn->updateSingleAabb(b.rb.get());
    if (b.movable()) wake(b);
}

uint64_t PhysicsServer::userData(ColliderId id) const {
    return impl_->collider(id).userData;
}
void PhysicsServer::setUserData(ColliderId id, uint64_t data) {
    impl_->collider(id).userData = data;
}

} // namespace lh::physics
