/*
 * On a collision, moves everything below this object directly under Mesh, so nested objects lose
 * their own hierarchy.
 */
#include "vehicle/MeshColliderCorrect.h"

#include "platform/core/SceneObject.h"

namespace lh {

namespace {

void collect(SceneObject& o, std::vector<SceneObject*>& out) {
    for (SceneObject* c : o.children()) {
        out.push_back(c);
        collect(*c, out);
    }
}

} // namespace

void MeshColliderCorrect::onCollisionEnter(const Collision&) {
    SceneObject& self = object();
    if (self.childCount() == 0) return;
    descendants_.clear();
    // Gathered before anything moves, since setParent changes the child lists being walked.
    collect(self, descendants_);
    SceneObject& mesh = *Mesh;
    for (SceneObject* d : descendants_)
        d->setParent(&mesh);
}

} // namespace lh
