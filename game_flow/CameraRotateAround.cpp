/*
 * Orbits a camera around an object at a steady angular speed, reading the pivot afresh each frame
 * so the orbit follows a moving player.
 */
#include "game_flow/CameraRotateAround.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace lh {

void CameraRotateAround::awake() {
    instance = this;
}

void CameraRotateAround::start() {
    if (CheckForRotate && (!RotateCamera || !Player))
        Log::error("CameraRotateAround on \"" + object().path() +
                   "\": RotateCamera and Player must both be set; the camera stays still");
}

void CameraRotateAround::update() {
    SceneObject* cam = RotateCamera.get();
    SceneObject* player = Player.get();
    if (!CheckForRotate || !cam || !player) return; // a missing reference was logged at start
    Vec3 pivot = player->position();
    // Degrees for this frame: at speed 40, a 0.05 s frame turns 2.
    Quat turn = Quat::angleAxis(speed * engine().time.deltaTime(), Vec3::up());
    // Rotating the offset and the orientation by the same turn keeps the distance, height and
    // framing.
    cam->setPosition(pivot + turn * (cam->position() - pivot));
    cam->setRotation(turn * cam->rotation());
}

} // namespace lh
