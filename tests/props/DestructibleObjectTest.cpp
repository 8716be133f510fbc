/*
 * Checks what breaks the yard's crates, what happens when no broken copy is linked, when a break
 * slows time, and how loose pieces get their push and spin. The fixture adds a ball to roll at the
 * crate and a counter for the missing-copy warning. Tests with several cases call again() to
 * reload the yard before each one, and crates that may be destroyed are watched through a Ref,
 * which tests false once its object is gone.
 */
#include "props/DestructibleObject.h"
#include "camera/CamPivotController.h"
#include "character/ThirdPersonController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "props/AddForceAndAngularVelocity.h"
#include "tests/props/PropsYard.h"

namespace lh::test {
namespace {

class Breakables : public PropsYard {
  protected:
    DestructibleObject& crate(const char* name = "Crate") { return comp<DestructibleObject>(name); }
    // A ball of 1 kg without gravity rolling at the crate along +x at `speed`.
    void roll(float speed) {
        SceneObject& ball = engine->createObject("Ball");
        ball.setPosition({-32, 0.5f, 0});
        auto* c = ball.addComponent<Collider>();
        c->shape = Collider::Shape::Sphere;
        c->radius = 0.25f;
        auto* rb = ball.addComponent<Rigidbody>();
        rb->useGravity = false;
        rb->angularDrag = 0;
        rb->setVelocity({speed, 0, 0});
    }
    int warnings(std::string_view name) {
        // Lines are compared as a whole, so this text must match the logged warning exactly, and
        // the object name at its end keeps other crates' warnings out of the count.
        const std::string line = "There is no 'Fractured Object' linked in " + std::string(name);
        int n = 0;
        for (const std::string& l : Log::lines())
            if (l == line) ++n;
        return n;
    }
};

TEST_F(Breakables, ABulletBreaksTheCrateIntoItsCopyOnce) {
    // Copied by value now, because the crate no longer exists when the position is compared.
    const Vec3 at = obj("Crate").position();
    Ref<SceneObject> whole = &obj("Crate");
    // Shortens the copy's life to one second: it must still be there after the ten ticks and be
    // gone after the further second at the end.
    crate().TimeToDestroy = 1;
    // Two bullets at once and a third a frame later: one copy.
    fire("RifleBullet", {-30, 0.5f, -5}, {0, 0, 1});
    fire("RifleBullet", {-30, 0.7f, -5}, {0, 0, 1});
    tick();
    fire("RifleBullet", {-30, 0.3f, -5}, {0, 0, 1});
    for (int i = 0; i < 10; ++i)
        tick();
    EXPECT_FALSE(whole);
    auto copies = named("CrateFractured");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_LT(distance(copies[0]->position(), at), 0.3f) << "its pieces fly apart, it stays";
    EXPECT_EQ(copies[0]->childCount(), 8u);
    runFor(1);
    EXPECT_EQ(count("CrateFractured"), 0);
}

TEST_F(Breakables, ABodyFasterThanFiveMetresASecondBreaksIt) {
    // The ball keeps its speed exactly until it touches (no gravity, no drag).
    struct Case {
        float speed;
        bool breaks;
    };
    // The limit is strict: 5.01 breaks the crate and exactly 5 does not, so a change from > to >=
    // would fail here.
    for (Case c : {Case{5.01f, true}, Case{5.0f, false}, Case{3, false}, Case{12, true}}) {
        SCOPED_TRACE(c.speed);
        again();
        Ref<SceneObject> whole = &obj("Crate");
        roll(c.speed);
        // One second is enough even for the slowest ball: at 3 m/s it gets from x = -32 to beyond
        // the crate's place near x = -30, so an unbroken crate means too little speed and not a
        // miss.
        runFor(1);
        EXPECT_EQ(!whole, c.breaks);
        EXPECT_EQ(count("CrateFractured"), c.breaks ? 1 : 0);
    }
}

TEST_F(Breakables, WithoutACopyEveryHitWarnsAndTheCrateStays) {
    // An aimed bullet arrives at the crate's face with its full speed, so its tag and its speed
    // each start the break; an unaimed one is stopped on the face by its sweep, at rest.
    struct Case {
        bool aimed;
        int warningsPerHit;
    };
    for (Case c : {Case{false, 1}, Case{true, 2}}) {
        SCOPED_TRACE(c.aimed);
        again();
        const int before = warnings("CrateNoCopy"); // the log outlives a reload
        for (int shot = 1; shot <= 3; ++shot) {
            fire("RifleBullet", {-34, 0.5f, -5}, {0, 0, 1}, c.aimed);
            for (int i = 0; i < 10; ++i)
                tick();
            // The total must grow with each shot, to 1, 2, 3 for unaimed and 2, 4, 6 for aimed
            // bullets. A failed break may therefore not mark the crate as fractured or silence
            // later hits.
            EXPECT_EQ(warnings("CrateNoCopy") - before, shot * c.warningsPerHit);
        }
        EXPECT_TRUE(obj("CrateNoCopy").activeInHierarchy());
        EXPECT_FALSE(crate("CrateNoCopy").IsFractured);
    }
}

TEST_F(Breakables, SlowMotionOnABreakAndWhileThePlayerJumps) {
    struct Case {
        bool onBreak, whenJumping, jumping;
        float timeScale;
    };
    // Jumping slows time only when its option is set, and the option does nothing without a jump.
    // With both reasons at once the scale is still 0.1, not 0.1 * 0.1. The third case expects 1
    // right after two slow ones, so it also relies on again() restoring the time scale.
    for (Case c :
         {Case{true, false, false, 0.1f}, Case{false, true, true, 0.1f},
          Case{false, true, false, 1}, Case{false, false, true, 1}, Case{true, true, true, 0.1f}}) {
        SCOPED_TRACE(testing::Message() << c.onBreak << c.whenJumping << c.jumping);
        again();
        DestructibleObject& d = crate();
        d.DoSlowmotionWhenDestroy = c.onBreak;
        d.DoSlowmotionWhenPlayerIsJumping = c.whenJumping;
        comp<ThirdPersonController>("Character").IsJumping = c.jumping;
        // Started directly instead of by a hit. The checks follow without a tick, so the flag and
        // the time scale must be set in the part of the routine that runs before its first wait.
        d.startRoutine(d._DestroyObject());
        EXPECT_TRUE(d.IsFractured);
        EXPECT_FLOAT_EQ(engine->time.timeScale, c.timeScale);
        // The physics step shrinks with the time scale, 0.1 * 0.02 = 0.002 s, which keeps the
        // number of physics steps per real second unchanged.
        EXPECT_FLOAT_EQ(engine->time.fixedDeltaTime, c.timeScale * 0.02f);
        if (c.timeScale < 1) {
            EXPECT_FLOAT_EQ(comp<CamPivotController>("CameraRig").SlowDownFactor, 0.1f);
            EXPECT_FLOAT_EQ(comp<CamPivotController>("CameraRig").SlowDownLenght, 5);
        }
    }
}

TEST_F(Breakables, PiecesGetTheirPushAlongTheirOwnAxesAndTheirSpin) {
    SceneObject& piece = engine->createObject("Piece");
    piece.setPosition({0, 5, -20});
    piece.setRotation(Quat::euler(0, 90, 0)); // own forward is world +x
    piece.addComponent<Collider>();
    auto* rb = piece.addComponent<Rigidbody>();
    rb->mass = 2;
    rb->useGravity = false;
    auto* push = piece.addComponent<AddForceAndAngularVelocity>();
    push->Force = {0, 0, 4};
    push->AngularVelocity = {0, 3, 0};
    tick();
    // The force acts as a single impulse divided by the mass: 4 along the piece's own forward, at
    // a mass of 2, gives 2 m/s along world +x. The spin is taken as a velocity, so the mass does
    // not enter into it.
    EXPECT_LT(distance(rb->velocity, {2, 0, 0}), 1e-3f);
    EXPECT_LT(distance(rb->angularVelocity, {0, 3, 0}), 0.05f);

    SceneObject& random = engine->createObject("Random");
    random.setPosition({5, 5, -20});
    random.addComponent<Collider>();
    random.addComponent<Rigidbody>()->useGravity = false;
    auto* r = random.addComponent<AddForceAndAngularVelocity>();
    r->GenerateRandomForce = r->GenerateRandomAngularVelocity = true;
    r->RandomForceRange = 2;
    r->RandomAngularVelocityRange = 0.5f;
    tick();
    // The rolled values are written back into Force and AngularVelocity, where each axis must lie
    // within plus or minus its range.
    for (float v : {r->Force.x, r->Force.y, r->Force.z})
        EXPECT_LE(std::fabs(v), 2);
    for (float v : {r->AngularVelocity.x, r->AngularVelocity.y, r->AngularVelocity.z})
        EXPECT_LE(std::fabs(v), 0.5f);
    // A force of zero would pass the bounds above, so this shows that something was rolled at all.
    EXPECT_GT(r->Force.sqrMagnitude(), 0);
}

} // namespace
} // namespace lh::test
