/*
 * Applies one impulse and one spin to a Rigidbody in start, after replacing either value with a
 * random one if asked to.
 */
#include "props/AddForceAndAngularVelocity.h"

#include <random>

#include "platform/core/SceneObject.h"
#include "platform/physics/Rigidbody.h"

namespace lh {

namespace {

// One generator with a fixed seed serves all instances, so results depend on the order of draws;
// an added draw shifts the later ones.
std::minstd_rand& dice() {
    static std::minstd_rand d(20261226u);
    return d;
}

// x, y and z drawn in that order from [-range, range].
Vec3 drawn(float range) {
    auto one = [range] {
        // A range of zero or below gives 0 and uses up no draw.
        if (!(range > 0)) return 0.0f;
        return std::uniform_real_distribution<float>(-range, range)(dice());
    };
    const float x = one();
    const float y = one();
    const float z = one();
    return {x, y, z};
}

} // namespace

void AddForceAndAngularVelocity::reflect(TypeBuilder<AddForceAndAngularVelocity>& b) {
    using A = AddForceAndAngularVelocity;
    b.field<&A::Force>()
        .unit("N*s")
        .field<&A::AngularVelocity>()
        .unit("rad/s")
        .field<&A::GenerateRandomForce>()
        .field<&A::RandomForceRange>()
        .field<&A::GenerateRandomAngularVelocity>()
        .field<&A::RandomAngularVelocityRange>();
    b.needs<Rigidbody>();
}

void AddForceAndAngularVelocity::start() {
    if (GenerateRandomForce) Force = drawn(RandomForceRange);
    if (GenerateRandomAngularVelocity) AngularVelocity = drawn(RandomAngularVelocityRange);
    Rigidbody& body = object().require<Rigidbody>();
    // The impulse is turned from the object's axes to the world's; the spin is set as given.
    body.addForce(object().transformDirection(Force), ForceMode::Impulse);
    body.setAngularVelocity(AngularVelocity);
}

} // namespace lh
