/*
 * Sets up a server with one world for the physics tests, adds simple dynamic bodies to it and
 * steps it for a given time. The members are public, so tests also call the server directly.
 */
#pragma once

#include "platform/physics/PhysicsServer.h"

namespace lh::physics::test {

// A world with a large static ground box whose top face is at y = 0.
struct TestWorld {
    // Must stay declared before world: members are initialised in declaration order, and world is
    // created through the server.
    PhysicsServer server;
    WorldId world;
    ColliderId ground;

    explicit TestWorld(const WorldDesc& desc = {}, bool withGround = true)
        : world(server.createWorld(desc)) {
        if (withGround)
            ground =
                server.createCollider(world, ColliderDesc::box({200, 1, 200}).at(Vec3{0, -1, 0}));
    }
    BodyId dynamicBox(Vec3 pos, Vec3 half = {0.5f, 0.5f, 0.5f}, float mass = 1) {
        BodyDesc d;
        d.pose.position = pos;
        d.mass = mass;
        BodyId b = server.createBody(world, d);
        server.createCollider(world, ColliderDesc::box(half), b);
        return b;
    }
    BodyId dynamicSphere(Vec3 pos, float radius = 0.5f, bool gravity = true) {
        BodyDesc d;
        d.pose.position = pos;
        d.useGravity = gravity;
        BodyId b = server.createBody(world, d);
        server.createCollider(world, ColliderDesc::sphere(radius), b);
        return b;
    }
    void run(float seconds) {
        // Counts steps of 0.02 s. Adding 0.5 rounds to the nearest, since a quotient such as
        // 9.9999 would otherwise be cut to 9.
        int n = int(seconds / 0.02f + 0.5f);
        for (int i = 0; i < n; ++i)
            server.step(world);
    }
};

} // namespace lh::physics::test
