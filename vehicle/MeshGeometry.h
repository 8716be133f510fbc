#pragma once

#include <vector>

#include "platform/math/Vec3.h"

namespace lh {

class SceneObject;

// The triangles of the mesh an object's renderer draws, in the object's space, for a mesh
// collider; empty when the object draws nothing.
void meshGeometry(const SceneObject& o, std::vector<Vec3>& vertices, std::vector<int>& triangles);

} // namespace lh
