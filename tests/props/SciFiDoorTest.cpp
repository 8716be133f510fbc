/*
 * Checks a two-leaved sliding door by placing the player at a distance and reading where the
 * leaves stand. The door notes its shut and open ends and the player in its first frame; from then
 * on each frame moves the leaves towards one end or the other, by the player's distance. The tests
 * cover that choice, the easing, the rest once shut, and the refusal to load a door without
 * leaves.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "character/ThirdPersonController.h"
#include "props/PropsScene.h"
#include "props/SciFiDoor.h"

namespace lh::test {
namespace {

// The fixture's door stands at the origin turned 90 degrees: its leaves start at z = 1 (left)
// and z = -1 (right), one metre up, and slide 2 m apart along their own right axes (-z).
constexpr Vec3 kLeftShut{0, 1, 1}, kLeftOpen{0, 1, 3};
constexpr Vec3 kRightShut{0, 1, -1}, kRightOpen{0, 1, -3};

class SciFiDoorTest : public PropsScene {
  protected:
    SceneObject& left() { return obj("Door/LeftDoor"); }
    SceneObject& right() { return obj("Door/RightDoor"); }
    SciFiDoor& door() { return comp<SciFiDoor>("Door"); }
    // The door stands at the origin, so x is the player's distance from it.
    void playerAt(float x) { obj("Player").setPosition({x, 0, 0}); }
};

TEST_F(SciFiDoorTest, OpensOnlyWhileThePlayerIsNearerThanTheDistance) {
    struct Case {
        float distance;
        bool opens;
    };
    // The limit is 5 m and the comparison is strict: 4.9 opens, 5 does not.
    for (Case c : {Case{0, true}, Case{4.9f, true}, Case{5, false}, Case{12, false}}) {
        SCOPED_TRACE(c.distance);
        loadBoth();
        playerAt(c.distance);
        runFor(2);
        EXPECT_EQ(left().position(), c.opens ? kLeftOpen : kLeftShut);
        EXPECT_EQ(right().position(), c.opens ? kRightOpen : kRightShut);
    }
    expectCleanLog();
}

TEST_F(SciFiDoorTest, LeavesEaseByTheirShareOfTheRemainingWayEachFrame) {
    struct Case {
        float speed;
        float share; // of the way after one frame of 1/60 s
    };
    // The share is speed / 60, held to 1 at most: 600 would give 10 and throw the leaf far past
    // its end.
    for (Case c : {Case{8, 8.0f / 60}, Case{30, 0.5f}, Case{60, 1}, Case{600, 1}}) {
        SCOPED_TRACE(c.speed);
        loadBoth();
        door().DoorSpeed = c.speed;
        playerAt(1);
        tick();
        EXPECT_NEAR(left().position().z, 1 + 2 * c.share, 1e-4);
        EXPECT_NEAR(right().position().z, -1 - 2 * c.share, 1e-4);
        tick();
        // At speed 30 the first frame covers half of the 2 m, to z = 2, and the second half of the
        // remaining metre, to z = 2.5: three quarters in all.
        const float twice = 1 - (1 - c.share) * (1 - c.share);
        EXPECT_NEAR(left().position().z, 1 + 2 * twice, 1e-4) << "a share of what was left";
    }
}

TEST_F(SciFiDoorTest, RecordsItsEndsAtTheFirstFrame) {
    tick();
    EXPECT_EQ(door().LeftDoorStartPosition, kLeftShut);
    EXPECT_EQ(door().RightDoorStartPosition, kRightShut);
    EXPECT_EQ(door().leftDoorOpenedPosition, kLeftOpen);
    EXPECT_EQ(door().rightDoorOpenedPosition, kRightOpen);
    EXPECT_EQ(door().player.get(), &comp<ThirdPersonController>("Player"));
}

TEST_F(SciFiDoorTest, ClosesWhenThePlayerLeavesAndThenStaysStill) {
    playerAt(2);
    runFor(1.5);
    // Closing proves nothing unless the leaves were fully open first, so the test stops here if
    // they were not.
    ASSERT_EQ(left().position(), kLeftOpen);
    playerAt(5); // at the distance exactly: far
    tick();
    EXPECT_LT(left().position().z, kLeftOpen.z);
    runFor(2);
    EXPECT_EQ(left().position(), kLeftShut);
    EXPECT_EQ(right().position(), kRightShut);
    // Shut and nobody near: no leaf is touched again.
    const uint32_t l = left().transformVersion(), r = right().transformVersion();
    runFor(0.5);
    // The version is compared because writing the same position again would not show in the
    // position.
    EXPECT_EQ(left().transformVersion(), l);
    EXPECT_EQ(right().transformVersion(), r);
    expectCleanLog();
}

TEST_F(SciFiDoorTest, ADoorWithoutItsLeavesIsRefusedNamingBoth) {
    TempDir dir("lh-door");
    std::string file = dir / "NoLeaves.json";
    // The stream is a temporary: it closes the file at the end of this statement, before the
    // loader reads it.
    std::ofstream(file) << R"({"format": 1, "objects": [{"name": "Door",
        "components": [{"type": "SciFiDoor"}]}]})";
    try {
        loadFile(file);
        FAIL() << "loaded";
    } catch (const SceneError& e) {
        // Both leaves are looked for in one message, so loading has to gather the problems and not
        // stop at the first.
        for (const char* leaf : {"SciFiDoor.LeftDoor is not set", "SciFiDoor.RightDoor is not set"})
            EXPECT_NE(std::string(e.what()).find(leaf), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace lh::test
