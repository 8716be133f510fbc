/*
 * Slides two door leaves between closed and open positions according to the player's distance.
 * start() records the closed positions and derives the open ones, update() eases the leaves
 * towards one pair or the other, and onDebugDraw shows the travel and the range.
 */
#include "props/SciFiDoor.h"

#include "character/ThirdPersonController.h"
#include "platform/core/DebugDraw.h"
#include "platform/core/Engine.h"

namespace lh {

namespace {

// Covers a share of the remaining way, so the leaf slows as it arrives. With DoorSpeed 8 and a
// 0.02 s frame t is 0.16, and a 2 m gap shrinks to 1.68 m.
void ease(SceneObject& leaf, Vec3 target, float t) {
    leaf.setPosition(lerp(leaf.position(), target, t));
}

void wireBox(DebugDraw& draw, Vec3 c, Vec3 half, Color color) {
    auto corner = [&](int i) {
        return Vec3{c.x + (i & 1 ? half.x : -half.x), c.y + (i & 2 ? half.y : -half.y),
                    c.z + (i & 4 ? half.z : -half.z)};
    };
    // Each edge joins two corners that differ in one axis bit; a flat box has no upright edges.
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit) && !(bit == 2 && half.y == 0))
                draw.line(corner(i), corner(i | bit), color);
}

} // namespace

// The leaves must stand closed at this moment, and both references must be set, as they are used
// unchecked.
void SciFiDoor::start() {
    SceneObject& left = *LeftDoor;
    SceneObject& right = *RightDoor;
    RightDoorStartPosition = right.position();
    LeftDoorStartPosition = left.position();
    player = engine().findObjectOfType<ThirdPersonController>();
    rightDoorOpenedPosition = RightDoorStartPosition + right.right() * DoorMovementLenght;
    leftDoorOpenedPosition = LeftDoorStartPosition - left.right() * DoorMovementLenght;
}

void SciFiDoor::update() {
    const ThirdPersonController* pl = player.get();
    if (!pl) return; // no player in the scene: the door stays as it is
    const bool near = PlayerDistanceToOpen > distance(pl->object().position(), object().position());
    SceneObject& left = *LeftDoor;
    SceneObject& right = *RightDoor;
    // The clamp stops a long frame from carrying a leaf past its target.
    const float t = clamp01(DoorSpeed * engine().time.deltaTime());
    if (near) {
        ease(left, leftDoorOpenedPosition, t);
        ease(right, rightDoorOpenedPosition, t);
        return;
    }
    // Shut: a closed door costs one comparison a frame.
    if (left.position() == LeftDoorStartPosition || right.position() == RightDoorStartPosition)
        return;
    ease(left, LeftDoorStartPosition, t);
    ease(right, RightDoorStartPosition, t);
}

void SciFiDoor::onDebugDraw(DebugDraw& draw) {
    const Color line{1, 1, 0, 1}, open{0, 0.6f, 1, 1}, zone{0, 1, 0, 1};
    if (SceneObject* l = LeftDoor.get()) {
        Vec3 from = l->position() + Vec3::up() * 2;
        draw.line(from, from - l->right() * DoorMovementLenght, line);
        wireBox(draw, leftDoorOpenedPosition, Vec3::one() * 0.1f, open);
    }
    if (SceneObject* r = RightDoor.get()) {
        Vec3 from = r->position() + Vec3::up() * 2;
        draw.line(from, from + r->right() * DoorMovementLenght, line);
        wireBox(draw, rightDoorOpenedPosition, Vec3::one() * 0.1f, open);
    }
    // The square only frames the range: the test in update() uses straight distance, so at 5 m a
    // corner, about 7.07 m away, doesn't open the door.
    wireBox(draw, object().position(), {PlayerDistanceToOpen, 0, PlayerDistanceToOpen}, zone);
}

} // namespace lh
