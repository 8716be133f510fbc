/*
 * Scene-side physics queries, passed to the physics server with its collider handles turned back
 * into Collider pointers. Casts and overlaps sync the module first, build a filter from the mask
 * and trigger setting, and drop results whose handle the module cannot resolve. The layer and
 * gravity calls go straight to the current module without a sync.
 */
#include "platform/physics/Physics.h"

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsModule.h"

namespace lh {

namespace {

PhysicsModule& ready() {
    PhysicsModule& m = PhysicsModule::current();
    m.sync();
    return m;
}

physics::QueryFilter filter(uint32_t mask, QueryTriggers t) {
    physics::QueryFilter f;
    f.layerMask = mask;
    f.hitTriggers = t == QueryTriggers::Collide;
    return f;
}

// Written so that NaN, which fails the comparison, becomes kFar just as infinity does. Negative
// distances pass through unchanged.
float finiteDistance(float d) {
    return d < Physics::kFar ? d : Physics::kFar;
}

// Writes hit only when it returns true, so after a miss the caller's hit keeps its old contents. A
// handle that resolves to no collider counts as a miss.
bool fill(const PhysicsModule& m, const std::optional<physics::RayHit>& r, RaycastHit& hit) {
    if (!r) return false;
    Collider* c = m.collider(r->collider);
    if (!c) return false;
    hit.point = r->point;
    hit.normal = r->normal;
    hit.distance = r->distance;
    hit.collider = c;
    hit.rigidbody = c->attachedRigidbody();
    return true;
}

} // namespace

SceneObject* RaycastHit::object() const {
    return collider ? &collider->object() : nullptr;
}

bool Physics::raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                      RaycastHit& hit, QueryTriggers triggers) {
    PhysicsModule& m = ready();
    return fill(m,
                m.server().raycast(m.world(), origin, direction, finiteDistance(maxDistance),
                                   filter(layerMask, triggers)),
                hit);
}

size_t Physics::raycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                           std::vector<RaycastHit>& out, QueryTriggers triggers) {
    PhysicsModule& m = ready();
    out.clear();
    // The server fills a buffer kept in the module and shared by every raycastAll, so the hits are
    // copied to out before another call can overwrite them.
    m.server().raycastAll(m.world(), origin, direction, finiteDistance(maxDistance), m.rayHits_,
                          filter(layerMask, triggers));
    for (const physics::RayHit& r : m.rayHits_) {
        RaycastHit hit;
        if (fill(m, r, hit)) out.push_back(hit);
    }
    // Counts what was kept, which is less than the server's number when a handle did not resolve.
    return out.size();
}

bool Physics::linecast(Vec3 from, Vec3 to, uint32_t layerMask, RaycastHit& hit,
                       QueryTriggers triggers) {
    PhysicsModule& m = ready();
    // The two end points bound the cast, so no distance needs limiting here.
    return fill(m, m.server().linecast(m.world(), from, to, filter(layerMask, triggers)), hit);
}

// For callers who only need to know whether something is in the way; the hit is thrown away and
// triggers follow the other overload's default.
bool Physics::linecast(Vec3 from, Vec3 to, uint32_t layerMask) {
    RaycastHit hit;
    return linecast(from, to, layerMask, hit);
}

size_t Physics::overlapBox(Vec3 center, Vec3 halfExtents, Quat rotation, uint32_t layerMask,
                           std::vector<Collider*>& out, QueryTriggers triggers) {
    PhysicsModule& m = ready();
    // Earlier contents of out are discarded, even when nothing overlaps.
    out.clear();
    m.server().overlapBox(m.world(), center, halfExtents, rotation, m.overlapIds_,
                          filter(layerMask, triggers));
    for (physics::ColliderId id : m.overlapIds_)
        if (Collider* c = m.collider(id)) out.push_back(c);
    return out.size();
}

bool Physics::sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                         uint32_t layerMask, RaycastHit& hit, QueryTriggers triggers) {
    PhysicsModule& m = ready();
    return fill(m,
                m.server().sphereCast(m.world(), origin, radius, direction,
                                      finiteDistance(maxDistance), filter(layerMask, triggers)),
                hit);
}

uint32_t Physics::mask(std::initializer_list<std::string_view> layerNames) {
    return PhysicsModule::current().layers().maskFromNames(layerNames);
}

// Gives -1 for an unknown name, where mask throws; check it before using the result as a layer.
int Physics::nameToLayer(std::string_view name) {
    return PhysicsModule::current().layers().find(name);
}

uint32_t Physics::collisionMask(int layer) {
    return PhysicsModule::current().layers().collisions().row(layer);
}

Vec3 Physics::gravity() {
    PhysicsModule& m = PhysicsModule::current();
    return m.server().gravity(m.world());
}

void Physics::setGravity(Vec3 g) {
    PhysicsModule& m = PhysicsModule::current();
    m.server().setGravity(m.world(), g);
    // Stored after the server call, so if that throws the module's copy keeps its old value.
    m.gravity_ = g;
}

} // namespace lh
