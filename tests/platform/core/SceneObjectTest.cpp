/*
 * Checks the world poses of SceneObject, its transform version and its throwing lookups. The
 * walked functions recompute a pose from local values on each call, which makes them the reference
 * for the cached position() after each change in a small tree. The version test separates an
 * object's own changes from those of its parent. The last test compares the exact text of
 * MissingReference.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/SceneObject.h"
#include "tests/platform/core/Probe.h"

namespace lh::test {
namespace {

// The world pose of `o` worked out from its local transforms up the chain, without any cache
// (scale is the lossy product of the chain's scales, as the engine defines it).
Quat walkedRotation(const SceneObject& o) {
    return o.parent() ? walkedRotation(*o.parent()) * o.localRotation() : o.localRotation();
}
Vec3 walkedScale(const SceneObject& o) {
    return o.parent() ? scale(walkedScale(*o.parent()), o.localScale()) : o.localScale();
}
Vec3 walkedPosition(const SceneObject& o) {
    if (!o.parent()) return o.localPosition();
    const SceneObject& p = *o.parent();
    // The local offset is scaled, then turned, then moved by the parent's pose; another order
    // gives a different point once the scale is uneven. With the root scaled {2, 1, 0.5}, Mid's
    // offset {0, 0, 2} becomes {0, 0, 1} before the root's rotation is applied.
    return walkedPosition(p) + walkedRotation(p) * scale(walkedScale(p), o.localPosition());
}

void expectNear(Vec3 a, Vec3 b, const char* what) {
    // The squared length is compared, so 1e-8 allows a distance of 1e-4.
    EXPECT_LT((a - b).sqrMagnitude(), 1e-8f) << what;
}

struct Tree {
    // Held by pointer so that the references add() returns stay valid while the vector grows.
    std::vector<std::unique_ptr<SceneObject>> all;
    SceneObject& add(const char* name, SceneObject* parent, Vec3 pos) {
        all.push_back(std::make_unique<SceneObject>(name));
        SceneObject& o = *all.back();
        // The parent comes first and the local values after it, so pos is relative to the parent.
        // The 90 degree turn gives each level different axes, which makes a skipped or misplaced
        // rotation show up in the positions below it.
        o.setParent(parent, false);
        o.setLocalPosition(pos);
        o.setLocalRotation(Quat::euler(0, 90, 0));
        return o;
    }
};

// Each change below an already-read subtree must reach every cached world pose under it.
TEST(SceneObjectTransform, CachedWorldPosesFollowEveryChangeAboveThem) {
    Tree t;
    SceneObject& root = t.add("Root", nullptr, {1, 0, 0});
    SceneObject& mid = t.add("Mid", &root, {0, 0, 2});
    SceneObject& leaf = t.add("Leaf", &mid, {0, 1, 3});
    SceneObject& other = t.add("Other", nullptr, {-5, 0, 0});

    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"first read", [] {}},
        {"root moves",
         [&] {
             root.setLocalPosition({4, 0, 0});
         }},
        {"root turns", [&] { root.setLocalRotation(Quat::euler(0, 45, 10)); }},
        {"root scales",
         [&] {
             root.setLocalScale({2, 1, 0.5f});
         }},
        {"middle moves in world space",
         [&] {
             mid.setPosition({0, 3, 0});
         }},
        {"middle turns in world space", [&] { mid.setRotation(Quat::euler(30, 0, 0)); }},
        {"middle changes parent keeping its world pose", [&] { mid.setParent(&other, true); }},
        {"middle changes parent keeping its local pose", [&] { mid.setParent(&root, false); }},
        {"middle becomes a root", [&] { mid.setParent(nullptr, false); }},
        {"leaf looks at a point",
         [&] {
             leaf.lookAt({9, 9, 9});
         }},
    };
    // The steps build on one another: each starts from the tree the previous one left. The reads
    // after a step also fill the caches that the next step has to invalidate, which is why the
    // first step changes nothing.
    for (const Step& s : steps) {
        s.change();
        for (SceneObject* o : {&root, &mid, &leaf, &other})
            expectNear(o->position(), walkedPosition(*o), s.what);
        expectNear(leaf.transformPoint({1, 0, 0}),
                   walkedPosition(leaf) + leaf.rotation() * scale(leaf.lossyScale(), {1, 0, 0}),
                   s.what);
    }
}

// The version tells the physics layer the object's own transform was changed by someone.
TEST(SceneObjectTransform, VersionCountsRealLocalChangesAndEveryWorldPlacement) {
    SceneObject o("Box");
    o.setLocalPosition({1, 2, 3});
    // Taken after the first real change, so the three setters below, which write back the current
    // values, must leave it alone.
    uint32_t v = o.transformVersion();
    o.setLocalPosition({1, 2, 3});
    o.setLocalRotation(o.localRotation());
    o.setLocalScale(o.localScale());
    EXPECT_EQ(o.transformVersion(), v) << "setting the same local values is no change";
    o.setLocalScale({2, 2, 2});
    EXPECT_EQ(o.transformVersion(), v + 1);
    o.setPosition(o.position());
    EXPECT_EQ(o.transformVersion(), v + 2) << "a placement counts even where it already is";

    SceneObject child("Lid");
    child.setParent(&o, false);
    // Read after setParent, so that whatever attaching does to the version stays out of the
    // comparison.
    uint32_t cv = child.transformVersion();
    o.setLocalPosition({0, 0, 0});
    EXPECT_EQ(child.transformVersion(), cv) << "a parent's move is not the child's own change";
    expectNear(child.position(), {0, 0, 0}, "child follows");
}

// Game code that cannot go on without a component or child gets one exception the loop logs,
// naming the object and what it lacks, instead of a null pointer.
TEST(SceneObjectRequire, AMissingComponentOrChildThrowsMissingReferenceNamingIt) {
    registerTestTypes();
    SceneObject root("Rig");
    SceneObject arm("Arm");
    arm.setParent(&root, false);
    Probe* p = arm.addComponent<Probe>();
    EXPECT_EQ(&arm.require<Probe>(), p);
    EXPECT_EQ(&root.requireChild(0), &arm);
    // Child indexes start at 0, so index 1 is the first one missing on a root with one child. A
    // nested object is named by its path from the root, as in "Rig/Arm".
    struct Case {
        std::function<void()> ask;
        const char* says;
    } cases[] = {
        {[&] { root.require<Probe>(); }, "\"Rig\" has no Probe component"},
        {[&] { root.requireChild(1); }, "\"Rig\" has no child 1"},
        {[&] { arm.requireChild(0); }, "\"Rig/Arm\" has no child 0"},
    };
    for (auto& c : cases) {
        try {
            c.ask();
            // ADD_FAILURE records the miss and lets the remaining cases run, where FAIL would
            // leave the test.
            ADD_FAILURE() << c.says << ": nothing thrown";
        } catch (const MissingReference& e) {
            EXPECT_EQ(std::string(e.what()), c.says);
        }
    }
}

} // namespace
} // namespace lh::test
