/*
 * Builds a level frame between the chosen level's two spots and sets the camera's position and aim
 * from it.
 */
#include "level_play/LevelShot.h"

#include "game_flow/MenuUI__Managar.h"
#include "platform/core/Engine.h"

namespace lh {

// The single-entry test comes first, so such a list answers for any level number, even 0.
SceneObject* levelEntry(const std::vector<Ref<SceneObject>>& list, int level) {
    if (list.size() == 1) return list[0].get();
    if (level < 1 || size_t(level) > list.size()) return nullptr;
    return list[size_t(level - 1)].get();
}

bool LevelShot::framing(int level, Vec3& eye, Vec3& target) const {
    SceneObject* a = levelEntry(from, level);
    SceneObject* b = levelEntry(to, level);
    if (!a || !b) return false;
    Vec3 p = a->position(), q = b->position();
    Vec3 ahead = Vec3{q.x - p.x, 0, q.z - p.z}.normalized();
    // With one spot straight above the other the flat line has no length, so the first spot's
    // forward direction is used.
    if (ahead == Vec3::zero()) ahead = a->forward();
    Vec3 right = cross(Vec3::up(), ahead).normalized();
    // With offset.z -12 and drift 0.5, this is -10 after 4 s.
    float along = offset.z + drift * shownFor;
    eye = p + right * offset.x + Vec3::up() * offset.y + ahead * along;
    target = p + (q - p) * aim + Vec3::up() * lookHeight;
    return true;
}

void LevelShot::lateUpdate() {
    shownFor += engine().time.deltaTime();
    Vec3 eye, target;
    if (!framing(MenuUI__Managar::level_No, eye, target)) return;
    SceneObject& self = object();
    self.setPosition(eye);
    self.lookAt(target);
}

} // namespace lh
