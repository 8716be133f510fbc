/*
 * Answers ray, segment, sphere-sweep and box-overlap queries against the Bullet objects of one
 * world. A ray or sweep query checks its arguments, looks up the world and sends a walker through
 * the broadphase; the walker tests boxes with exact code of its own and leaves other shapes to a
 * mesh grid or to Bullet. Hits go to a result callback that filters twice, first by object and
 * then by collider, and keeps either the nearest hit or one per collider. Hits are measured as
 * fractions of the segment, and toHit turns them into distances. The callbacks and walkers hold
 * references to the filter, the output list and each other, so those have to outlive the walk.
 */
#include "platform/physics/PhysicsServer.h"

#include "platform/physics/bullet/Internal.h"

#include <algorithm>
#include <cmath>

namespace lh::physics {

namespace {

// Bullet's default ray test against convex shapes is approximate and misses large boxes, and
// its exact one is slow; boxes get an exact slab test instead (see rayTest below).
constexpr unsigned kRayFlags = 0;

// Object-level test: the layers of any of its colliders, triggers, the ignored body.
bool passesObject(const QueryFilter& f, const btBroadphaseProxy* proxy) {
    // The group bits are matched against the layer mask, so one shared bit is enough to let the
    // object through; passesCollider then decides for the single collider.
    if ((uint32_t(proxy->m_collisionFilterGroup) & f.layerMask) == 0) return false;
    const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const auto* tag = static_cast<const ObjTag*>(obj->getUserPointer());
    // An object without a tag cannot be traced back to a collider, so it is never reported.
    if (!tag) return false;
    // An unset ignoreBody ignores nothing, and an object whose tag has no body is not affected by
    // it.
    if (f.ignoreBody && tag->body && tag->body->id == f.ignoreBody) return false;
    if (tag->collider && tag->collider->trigger && !f.hitTriggers) return false;
    return true;
}

// Collider-level test, for bodies whose colliders are on different layers.
ColliderRec* passesCollider(const QueryFilter& f, const btCollisionObject* obj, int childIndex) {
    // The object test may have passed because of a sibling collider on another layer, so the layer
    // of the collider that was really hit is tested again here. Null means the hit must be
    // dropped.
    ColliderRec* c = colliderOf(obj, childIndex);
    if (!c || (layerBit(c->layer) & f.layerMask) == 0) return nullptr;
    return c;
}

// Needs a filled hit, since the collider is read without a check. The length must be that of the
// segment the fraction was measured on: fraction 0.25 of a 40 long ray gives distance 10. The
// normal is copied as it is, so callers bring it to unit length before or after.
RayHit toHit(const RayQueryHit& h, float length) {
    RayHit r;
    r.point = toLh(h.point);
    r.normal = toLh(h.normal);
    r.distance = h.fraction * length;
    r.collider = h.collider->id;
    r.body = h.collider->body ? h.collider->body->id : BodyId{};
    r.colliderUserData = h.collider->userData;
    return r;
}

// Keeps the nearest accepted hit. m_closestHitFraction starts at 1, the end of the segment, and
// shrinks with each hit taken, which lets the walkers and Bullet skip what lies further away.
struct ClosestRay : btCollisionWorld::RayResultCallback {
    const QueryFilter& f;
    btVector3 from, to;
    RayQueryHit best;
    ClosestRay(const QueryFilter& filter, const btVector3& a, const btVector3& b)
        : f(filter), from(a), to(b) {
        m_flags = kRayFlags;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override { return passesObject(f, proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        // For a compound shape Bullet reports the child's index in m_triangleIndex. Hits without
        // local shape info, such as those from rayBox, give -1.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRec* c = passesCollider(f, r.m_collisionObject, child);
        // A rejected hit must return the old fraction. Returning its own would clip the ray there
        // and hide accepted colliders behind it. On equal fractions the later hit replaces the
        // earlier one.
        if (!c || r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        best.hit = true;
        best.fraction = r.m_hitFraction;
        best.point = from.lerp(to, r.m_hitFraction);
        // A local normal is only rotated into world space; it is a direction, so the object's
        // position must not be added.
        best.normal = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() *
                                          r.m_hitNormalLocal;
        best.collider = c;
        best.object = r.m_collisionObject;
        return r.m_hitFraction;
    }
};

// Collects one hit per collider in the order they are met; raycastAll sorts them and normalizes
// the normals afterwards. The list has to be empty at the start, because hits are merged with what
// is already in it.
struct AllRays : btCollisionWorld::RayResultCallback {
    const QueryFilter& f;
    btVector3 from, to;
    float length;
    std::vector<RayHit>& out;
    AllRays(const QueryFilter& filter, const btVector3& a, const btVector3& b, float len,
            std::vector<RayHit>& o)
        : f(filter), from(a), to(b), length(len), out(o) {
        m_flags = kRayFlags;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override { return passesObject(f, proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRec* c = passesCollider(f, r.m_collisionObject, child);
        if (!c) return m_closestHitFraction;
        m_collisionObject = r.m_collisionObject;
        RayQueryHit h;
        h.fraction = r.m_hitFraction;
        h.point = from.lerp(to, r.m_hitFraction);
        h.normal = normalInWorld
                       ? r.m_hitNormalLocal
                       : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        h.collider = c;
        // Converted at once, because the duplicate search below compares collider ids and
        // distances.
        RayHit hit = toHit(h, length);
        // A mesh reports every triangle crossed: keep the nearest per collider.
        auto same = std::find_if(out.begin(), out.end(),
                                 [&](const RayHit& o) { return o.collider == hit.collider; });
        if (same == out.end())
            out.push_back(hit);
        else if (hit.distance < same->distance)
            *same = hit;
        // The fraction is left at its initial 1, so a near hit never cuts off the colliders behind
        // it.
        return m_closestHitFraction; // keep going
    }
};

// Collects the ids of the colliders that touch a probe object, each id once however many contact
// points it has.
struct OverlapCb : btCollisionWorld::ContactResultCallback {
    const QueryFilter& f;
    const btCollisionObject* self;
    std::vector<ColliderId>& out;
    OverlapCb(const QueryFilter& filter, const btCollisionObject* me, std::vector<ColliderId>& o)
        : f(filter), self(me), out(o) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return passesObject(f, proxy); }
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet may pass the probe as either of the two sides. The other object and its child
        // index have to be taken from the same side, or the wrong collider of a compound would be
        // looked up.
        bool first = w0->getCollisionObject() != self;
        const btCollisionObject* other =
            first ? w0->getCollisionObject() : w1->getCollisionObject();
        ColliderRec* c = passesCollider(f, other, first ? index0 : index1);
        if (c && std::find(out.begin(), out.end(), c->id) == out.end()) out.push_back(c->id);
        return 0;
    }
};

// The sweep counterpart of ClosestRay, with the same rule that a rejected hit leaves the closest
// fraction alone. It does not set best.object, which toHit does not read.
struct SweepCb : btCollisionWorld::ConvexResultCallback {
    const QueryFilter& f;
    RayQueryHit best;
    explicit SweepCb(const QueryFilter& filter) : f(filter) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return passesObject(f, proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRec* c = passesCollider(f, r.m_hitCollisionObject, child);
        if (!c || r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        best.hit = true;
        best.fraction = r.m_hitFraction;
        best.point = r.m_hitPointLocal; // Bullet reports this one in world space
        best.normal = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                          r.m_hitNormalLocal;
        best.collider = c;
        return r.m_hitFraction;
    }
};

// Exact ray against a box; no hit when the ray starts inside, like every other shape.
bool rayBox(const btCollisionObject* obj, const btVector3& from, const btVector3& to,
            btScalar& fraction, btVector3& normal) {
    const auto* box = static_cast<const btBoxShape*>(obj->getCollisionShape());
    // Bullet stores a box's extents less its collision margin, so the margin is added back to get
    // the full size.
    btVector3 half = box->getHalfExtentsWithMargin();
    const btTransform& t = obj->getWorldTransform();
    // In the box's own frame the box is axis-aligned. The transform is rigid, so a fraction along
    // the local segment is the same fraction along the world one.
    btVector3 a = t.invXform(from), b = t.invXform(to), d = b - a;
    // The part of the segment inside all slabs seen so far, as fractions. It starts as the whole
    // segment, and axis remembers which slab was entered last.
    btScalar enter = 0, leave = 1;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        // The ray runs parallel to this pair of faces: it is either outside them for its whole
        // length or not limited by them. This also avoids dividing by almost zero.
        if (std::fabs(d[i]) < 1e-12f) {
            if (a[i] < -half[i] || a[i] > half[i]) return false;
            continue;
        }
        // Fractions at which the ray crosses the two faces of this axis. With half 1, start -5 and
        // movement 10 they are 0.4 and 0.6.
        btScalar t0 = (-half[i] - a[i]) / d[i], t1 = (half[i] - a[i]) / d[i];
        // A ray moving in the negative direction meets the positive face first.
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) {
            enter = t0;
            axis = i;
        }
        leave = std::min(leave, t1);
        // One slab is left before another is entered, so the ray passes beside the box. A box
        // behind the start ends here too, as its leave is negative while enter is still 0.
        if (enter > leave) return false;
    }
    if (axis < 0 || enter <= 0) return false; // starts inside
    btVector3 n(0, 0, 0);
    // The face hit is the one of the slab entered last, and its normal points against the
    // movement: moving towards +x hits the face whose normal is -x.
    n[axis] = d[axis] > 0 ? -1 : 1;
    fraction = enter;
    normal = t.getBasis() * n;
    return true;
}

// Points a broadphase walk along the segment from a to b.
void aim(btBroadphaseRayCallback& walk, const btVector3& a, const btVector3& b) {
    btVector3 dir = (b - a).normalized();
    for (int i = 0; i < 3; ++i) {
        // A zero component gets a very large inverse in place of a division by zero, as Bullet's
        // box test expects.
        walk.m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
        // The sign tells the box test which of the two bounds is the near one on this axis.
        walk.m_signs[i] = walk.m_rayDirectionInverse[i] < 0;
    }
    // dir has unit length, so this is the length of the segment in world units, the limit up to
    // which bounds are tested.
    walk.m_lambda_max = dir.dot(b - a);
}

// The grid of a server-made triangle mesh shape, if it has one.
const MeshRayGrid* meshGrid(const btCollisionObject* obj) {
    const btCollisionShape* shape = obj->getCollisionShape();
    // The user pointer is read as a grid only for triangle mesh shapes; for another type it must
    // not be cast this way.
    if (shape->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE) return nullptr;
    return static_cast<const MeshRayGrid*>(shape->getUserPointer());
}

// Broadphase walk that hands boxes to rayBox and everything else to Bullet.
struct BroadRay : btBroadphaseRayCallback {
    btCollisionWorld::RayResultCallback& result;
    btVector3 from, to;
    btTransform fromT, toT;
    BroadRay(btCollisionWorld::RayResultCallback& r, const btVector3& a, const btVector3& b)
        : result(r), from(a), to(b), fromT(btQuaternion::getIdentity(), a),
          toT(btQuaternion::getIdentity(), b) {
        aim(*this, a, b);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        // Nothing can be nearer than a hit at fraction 0, so the remaining proxies are passed
        // over.
        if (result.m_closestHitFraction == 0) return false;
        if (!result.needsCollision(const_cast<btBroadphaseProxy*>(proxy))) return true;
        const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const btCollisionShape* shape = obj->getCollisionShape();
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            btScalar f;
            btVector3 n;
            if (rayBox(obj, from, to, f, n) && f <= result.m_closestHitFraction) {
                // The normal is already in world space, hence the true below. There is no local
                // shape info, so the callback sees child index -1.
                btCollisionWorld::LocalRayResult r(obj, nullptr, n, f);
                result.addSingleResult(r, true);
            }
        } else if (const MeshRayGrid* grid = meshGrid(obj);
                   !grid || !grid->rayTest(fromT, toT, *obj, result)) {
            // Reached when the shape has no grid or its grid returned false; a grid that returned
            // true has dealt with the mesh, and testing again would repeat the work.
            btCollisionWorld::rayTestSingle(fromT, toT, const_cast<btCollisionObject*>(obj), shape,
                                            obj->getWorldTransform(), result);
        }
        return true;
    }
};

// The earliest touch of a sphere of radius r moving from a by d (both in the box's frame)
// with a box of half extents h: the fraction of d and the contact point. False when the sphere
// never touches it within d. Exact: the sphere's centre meets the box rounded by r, whose flat
// faces lie on the box grown by r, and whose edges and corners are cylinders and spheres.
bool sweepSphereBox(const btVector3& a, const btVector3& d, btScalar r, const btVector3& h,
                    btScalar& fraction, btVector3& contact) {
    btScalar enter = 0, leave = 1;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        // The sphere's centre is swept as a point against the box grown by r on each side. With h
        // 1, r 0.5, start -5 and movement 10, the centre meets the grown face at (-1.5 + 5) / 10 =
        // 0.35.
        btScalar e = h[i] + r;
        if (std::fabs(d[i]) < 1e-12f) {
            if (a[i] < -e || a[i] > e) return false;
            continue;
        }
        btScalar t0 = (-e - a[i]) / d[i], t1 = (e - a[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) {
            enter = t0;
            axis = i;
        }
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    if (axis < 0) return false; // starts inside the grown box
    btVector3 p = a + d * enter;
    // Counts the axes on which the entry point lies beyond the real box. For h 1 and r 0.5, (-1.5,
    // 0.2, 0) gives 1, a flat face; (-1.5, 1.3, 0) gives 2, beside an edge, where the grown box
    // has a sharp corner but the true surface is rounded. The small tolerance keeps rounding from
    // turning a face into an edge.
    int outside = 0;
    for (int i = 0; i < 3; ++i)
        outside += std::fabs(p[i]) > h[i] + 1e-5f * (h[i] + r) ? 1 : 0;
    // 2 stands for no touch, since valid fractions end at 1.
    btScalar best = 2;
    if (outside <= 1) {
        best = enter; // on a face
    } else {
        // Past an edge or corner of the box: the nearest of the rounded ones. r^2 = |q + d t|^2.
        auto root = [&](const btVector3& q, const btVector3& dir) {
            // Solves for the moment the centre is exactly r from the point; the smaller root is
            // the first touch. With q (-4, 0, 0), movement (10, 0, 0) and r 1: A 100, B -80, C 15,
            // disc 400, so t = (80 - 20) / 200 = 0.3, where the centre is at -1.
            btScalar A = dir.length2(), B = 2 * q.dot(dir), C = q.length2() - r * r;
            btScalar disc = B * B - 4 * A * C;
            // No movement relative to the point or edge, as when moving parallel to an edge, or a
            // path that stays further away than r.
            if (A < 1e-12f || disc < 0) return btScalar(2);
            return (-B - std::sqrt(disc)) / (2 * A);
        };
        for (int c = 0; c < 8; ++c) {
            // The three bits of c choose the signs of a corner: c = 5 is +x, -y, +z.
            btVector3 v(c & 1 ? h[0] : -h[0], c & 2 ? h[1] : -h[1], c & 4 ? h[2] : -h[2]);
            btScalar t = root(a - v, d);
            // A negative t is a touch before the start of the sweep and does not count.
            if (t >= 0 && t < best) best = t;
        }
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 4; ++c) {
                // k is the axis the edge runs along, i and j the two across it; the bits of c pick
                // one of the four parallel edges, which makes twelve in all.
                int i = (k + 1) % 3, j = (k + 2) % 3;
                btVector3 v(0, 0, 0), flat = d;
                v[i] = c & 1 ? h[i] : -h[i];
                v[j] = c & 2 ? h[j] : -h[j];
                btVector3 q = a - v;
                // Dropping the component along the edge turns the cylinder into a circle, so the
                // same root applies.
                q[k] = flat[k] = 0;
                btScalar t = root(q, flat);
                // The cylinder counts only between the ends of the edge; beyond them the corner
                // spheres above are the true surface.
                if (t >= 0 && t < best && std::fabs(a[k] + d[k] * t) <= h[k]) best = t;
            }
        if (best > 1) return false;
    }
    fraction = best;
    btVector3 centre = a + d * best;
    // The contact is the point of the box nearest to the sphere's centre at the moment of touch.
    for (int i = 0; i < 3; ++i)
        contact[i] = std::clamp(centre[i], -h[i], h[i]);
    return true;
}

// Broadphase walk of a sphere sweep that hands boxes to sweepSphereBox and everything else to
// Bullet, whose general convex sweep costs several times more.
struct BroadSphere : btBroadphaseRayCallback {
    btCollisionWorld::ConvexResultCallback& result;
    const btSphereShape& sphere;
    btTransform fromT, toT;
    BroadSphere(btCollisionWorld::ConvexResultCallback& r, const btSphereShape& s,
                const btVector3& a, const btVector3& b)
        : result(r), sphere(s), fromT(btQuaternion::getIdentity(), a),
          toT(btQuaternion::getIdentity(), b) {
        aim(*this, a, b);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (result.m_closestHitFraction == 0) return false;
        if (!result.needsCollision(const_cast<btBroadphaseProxy*>(proxy))) return true;
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        const btCollisionShape* shape = obj->getCollisionShape();
        const btTransform& t = obj->getWorldTransform();
        // A sphere looks the same from any rotation, so moving its centre into the box's frame is
        // enough.
        btVector3 a = t.invXform(fromT.getOrigin());
        btVector3 d = t.invXform(toT.getOrigin()) - a;
        btScalar r = sphere.getRadius();
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            // Nearest point of the box to the starting centre; if it is further than the radius,
            // the sphere starts clear of the box.
            btVector3 nearest(std::clamp(a[0], -h[0], h[0]), std::clamp(a[1], -h[1], h[1]),
                              std::clamp(a[2], -h[2], h[2]));
            // Touching at the start: Bullet's answer, as before.
            if ((a - nearest).length2() > r * r) {
                btScalar f;
                btVector3 contact;
                if (sweepSphereBox(a, d, r, h, f, contact) && f <= result.m_closestHitFraction) {
                    // From the contact towards the sphere's centre, which is the surface normal on
                    // faces, edges and corners alike. Only the rotation is applied, as it is a
                    // direction.
                    btVector3 n = (t.getBasis() * (a + d * f - contact)).normalized();
                    // The contact goes in as a world position, because SweepCb takes this field as
                    // world space for Bullet's hits as well.
                    btCollisionWorld::LocalConvexResult hit(obj, nullptr, n, t * contact, f);
                    result.addSingleResult(hit, true);
                }
                // For a box that starts clear of the sphere this result is final, hit or miss, so
                // Bullet's slower sweep is not run.
                return true;
            }
        }
        btCollisionWorld::objectQuerySingle(&sphere, fromT, toT, obj, shape, t, result, 0);
        return true;
    }
};

void rayTest(const WorldRec& w, const btVector3& from, const btVector3& to,
             btCollisionWorld::RayResultCallback& cb) {
    broadphaseRay(*w.broadphase, from, to, cb);
}

// Throws before the world is looked up. The finite check also turns away NaN. The limit is on the
// squared length, so directions shorter than about 1e-6 count as zero.
void checkRay(Vec3 direction, float maxDistance) {
    if (!std::isfinite(maxDistance) || maxDistance < 0)
        throw PhysicsError("maxDistance", "must be finite and >= 0");
    if (direction.sqrMagnitude() < 1e-12f) throw PhysicsError("direction", "must not be zero");
}

} // namespace

// Feeds the callback through BroadRay, so whoever calls this gets the exact box test and the mesh
// grids too.
void broadphaseRay(btBroadphaseInterface& broadphase, const btVector3& from, const btVector3& to,
                   btCollisionWorld::RayResultCallback& cb) {
    BroadRay ray(cb, from, to);
    broadphase.rayTest(from, to, ray);
}

// Collects the broadphase leaves whose bounds meet the box lo to hi, so that several rays in that
// region can share one tree walk. The leaves are pointers into the trees and are good only until
// the broadphase changes.
void RayCandidates::gather(const btDbvtBroadphase& broadphase, const btVector3& lo,
                           const btVector3& hi) {
    leaves.clear();
    const btDbvtVolume box = btDbvtVolume::FromMM(lo, hi);
    // Both sets and the children in the order of Bullet's own ray walk (btDbvt::rayTestInternal).
    for (const btDbvt& set : broadphase.m_sets) {
        if (!set.m_root) continue;
        // assign keeps the capacity of the stack from earlier calls.
        stack.assign(1, set.m_root);
        while (!stack.empty()) {
            const btDbvtNode* n = stack.back();
            stack.pop_back();
            // A node's volume encloses its children, so a miss here drops the whole subtree.
            if (!Intersect(n->volume, box)) continue;
            if (n->isinternal()) {
                stack.push_back(n->childs[0]);
                stack.push_back(n->childs[1]);
            } else {
                leaves.push_back(n);
            }
        }
    }
}

// Same answer as the world version below, provided the box given to gather encloses the whole
// segment; a collider outside it is not among the leaves and would be missed.
RayQueryHit closestRay(const RayCandidates& near, const btVector3& from, const btVector3& to,
                       const QueryFilter& f) {
    ClosestRay cb(f, from, to);
    // Not sent through the broadphase here: it supplies the inverse direction, signs and length
    // for the leaf test, and its process does the shape tests.
    BroadRay ray(cb, from, to);
    // The leaf test of Bullet's walk: a leaf it reaches passes it, and so do its parents.
    const btVector3 zero(0, 0, 0);
    for (const btDbvtNode* n : near.leaves) {
        btVector3 bounds[2] = {n->volume.Mins() - zero, n->volume.Maxs() - zero};
        btScalar tmin = 1;
        if (btRayAabb2(from, ray.m_rayDirectionInverse, ray.m_signs, bounds, tmin, 0,
                       ray.m_lambda_max))
            ray.process(static_cast<const btDbvtProxy*>(n->data));
    }
    // The normal is only set by a hit, so there is nothing to normalize without one.
    if (cb.best.hit) cb.best.normal.safeNormalize();
    return cb.best;
}

RayQueryHit closestRay(const WorldRec& w, const btVector3& from, const btVector3& to,
                       const QueryFilter& f) {
    ClosestRay cb(f, from, to);
    rayTest(w, from, to, cb);
    if (cb.best.hit) cb.best.normal.safeNormalize();
    return cb.best;
}

// The direction may have any length above the minimum. It is normalized before being scaled, so
// maxDistance and the returned distance are both in world units.
std::optional<RayHit> PhysicsServer::raycast(WorldId id, Vec3 origin, Vec3 direction,
                                             float maxDistance, const QueryFilter& f) const {
    checkRay(direction, maxDistance);
    const WorldRec& w = impl_->world(id);
    Vec3 to = origin + direction.normalized() * maxDistance;
    RayQueryHit h = closestRay(w, toBt(origin), toBt(to), f);
    if (!h.hit) return std::nullopt;
    return toHit(h, maxDistance);
}

size_t PhysicsServer::raycastAll(WorldId id, Vec3 origin, Vec3 direction, float maxDistance,
                                 std::vector<RayHit>& out, const QueryFilter& f) const {
    checkRay(direction, maxDistance);
    const WorldRec& w = impl_->world(id);
    // Earlier contents are discarded, but only once the ray's arguments have been accepted.
    out.clear();
    btVector3 from = toBt(origin), to = toBt(origin + direction.normalized() * maxDistance);
    AllRays cb(f, from, to, maxDistance, out);
    rayTest(w, from, to, cb);
    for (RayHit& h : out)
        h.normal = h.normal.normalized();
    // Nearest first. Equal distances are ordered by collider index, so the result does not depend
    // on the order of the broadphase walk.
    std::sort(out.begin(), out.end(), [](const RayHit& a, const RayHit& b) {
        return a.distance != b.distance ? a.distance < b.distance
                                        : a.collider.index < b.collider.index;
    });
    return out.size();
}

std::optional<RayHit> PhysicsServer::linecast(WorldId id, Vec3 from, Vec3 to,
                                              const QueryFilter& f) const {
    float len = distance(from, to);
    // Points this close give no usable direction, and raycast would throw on it; a segment without
    // length simply hits nothing.
    if (len < 1e-6f) return std::nullopt;
    return raycast(id, from, to - from, len, f);
}

size_t PhysicsServer::overlapBox(WorldId id, Vec3 center, Vec3 halfExtents, Quat rotation,
                                 std::vector<ColliderId>& out, const QueryFilter& f) const {
    // Written as a negated test so that NaN is refused as well as zero and negative sizes.
    if (!(halfExtents.x > 0 && halfExtents.y > 0 && halfExtents.z > 0))
        throw PhysicsError("halfExtents", "must be > 0");
    const WorldRec& w = impl_->world(id);
    out.clear();
    // On the stack: the ground check of a character runs this every frame.
    btBoxShape box(toBt(halfExtents));
    fitBoxMargin(box, halfExtents);
    // The probe is never added to the world; it only lends contactTest a shape and a pose, and
    // OverlapCb tells it apart by its address.
    btCollisionObject probe;
    probe.setCollisionShape(&box);
    probe.setWorldTransform(toBt(Pose{center, rotation.normalized()}));
    OverlapCb cb(f, &probe, out);
    w.dyn->contactTest(&probe, cb);
    // Sorted by index to give a stable order, whichever way Bullet visits the objects.
    std::sort(out.begin(), out.end(), [](ColliderId a, ColliderId b) { return a.index < b.index; });
    return out.size();
}

// The returned distance is how far the sphere's centre travels before the touch, not the distance
// from the origin to the contact point.
std::optional<RayHit> PhysicsServer::sphereCast(WorldId id, Vec3 origin, float radius,
                                                Vec3 direction, float maxDistance,
                                                const QueryFilter& f) const {
    checkRay(direction, maxDistance);
    if (!(radius > 0)) throw PhysicsError("radius", "must be > 0");
    const WorldRec& w = impl_->world(id);
    btSphereShape sphere(radius);
    btVector3 from = toBt(origin), to = toBt(origin + direction.normalized() * maxDistance);
    SweepCb cb(f);
    BroadSphere sweep(cb, sphere, from, to);
    // The walk follows the centre line only, so bounds are widened by the radius on each side.
    // Without this, objects that just the side of the sphere touches would not be visited.
    btVector3 reach(radius, radius, radius);
    w.broadphase->rayTest(from, to, sweep, -reach, reach);
    if (!cb.best.hit) return std::nullopt;
    cb.best.normal.safeNormalize();
    return toHit(cb.best, maxDistance);
}

} // namespace lh::physics
