/*
 * Both accessors read through the other collider, which must be set before either is called.
 */
#include "platform/physics/Collision.h"

#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"

namespace lh {

SceneObject& Collision::object() const {
    return collider->object();
}
const std::string& Collision::tag() const {
    return collider->object().tag;
}

} // namespace lh
