/*
 * Each late update turns a fork piece relative to its wheel target, stretches it along local z by
 * the distance, then places that target from the physics wheel's pose. The order matters: the last
 * step uses the z scale just written, and the position it gives the target is what the next
 * frame's turn and stretch start from. The debug drawing changes nothing.
 */
#include "vehicle/MotorcycleSuspensionScaler.h"

#include "platform/core/DebugDraw.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/WheelCollider.h"

namespace lh {

void MotorcycleSuspensionScaler::lateUpdate() {
    SceneObject* target = WheelTarget.get();
    if (!target) return;
    SceneObject& self = object();
    if (LookAt) {
        Vec3 h = self.up() * HeightOffset;
        // Both branches use one aim point, the target plus h, and differ only in sign: inverted
        // faces it, otherwise the piece faces exactly away.
        Vec3 dir = InvertLookAt ? (target->position() - self.position()) + h
                                : (self.position() - target->position()) - h;
        Vec3 parentUp = self.parent() ? self.parent()->up() : Vec3::up();
        if (dir.sqrMagnitude() > 1e-12f) self.setRotation(Quat::lookRotation(dir, parentUp));
        Vec3 e = self.localEulerAngles();
        self.setLocalEulerAngles({e.x, 0, e.z});
    }
    if (Scale) {
        float d = distance(self.position(), target->position());
        // The limit is tested on the scaled distance, not the raw one; past it the last z scale
        // stays.
        if (MaxDistance == 0 || d * LenghtOffset < MaxDistance) {
            Vec3 s = self.localScale();
            self.setLocalScale({s.x, s.y, d * LenghtOffset});
        }
    }
    const WheelCollider* wheel = WheelColliderTarget.get();
    const SceneObject* fork = HandleBarForwardDirection.get();
    if (wheel && fork) {
        Vec3 f = fork->forward();
        // The net shift is f * Offset * (1 - z scale): with Offset 0.1 and z scale 1.5 the target
        // sits 0.05 behind the wheel pose.
        target->setPosition(wheel->pose.position - f * (Offset * self.localScale().z) + f * Offset);
    }
}

void MotorcycleSuspensionScaler::onDebugDraw(DebugDraw& draw) {
    SceneObject* target = WheelTarget.get();
    const SceneObject* fork = HandleBarForwardDirection.get();
    if (!target || !fork) return;
    Vec3 end = object().position() + fork->forward() * (Offset * object().localScale().z);
    Color c{1, 1, 0, 1};
    draw.line(target->position(), end, c);
    draw.sphere(target->position(), 0.02f, c);
    draw.sphere(end, 0.02f, c);
}

void MotorcycleSuspensionScaler::reflect(TypeBuilder<MotorcycleSuspensionScaler>& b) {
    using M = MotorcycleSuspensionScaler;
    b.field<&M::WheelTarget>()
        .field<&M::Scale>()
        .field<&M::LenghtOffset>()
        .field<&M::MaxDistance>()
        .unit("m")
        .field<&M::LookAt>()
        .field<&M::InvertLookAt>()
        .field<&M::HeightOffset>()
        .unit("m")
        .field<&M::WheelColliderTarget>()
        .field<&M::HandleBarForwardDirection>()
        .field<&M::Offset>()
        .unit("m");
}

} // namespace lh
