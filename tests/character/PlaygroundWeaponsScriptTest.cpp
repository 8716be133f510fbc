/*
 * Plays one scripted firing-range run for the whole suite and checks weapons, pick-ups, bullet
 * holes, crate pieces and punches in the snapshots it left. The set-up stores the run in a shared
 * pointer, and the helpers look up a controller field, a weapon field or an object path at a named
 * stage. The tests change nothing in the game, but their numbers are linked: the reserve reached
 * by picking up is the one the reload later draws on. Each test asserts exit code 0 before it
 * reads the dump.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/GameRun.h"

namespace lh::test {

namespace {

using nlohmann::json;

// The order is a contract: the index of a path is compared with the controller's WeaponID and used
// as the weapon number in the tables below, so 0 is the pistol and 3 the sniper rifle.
const char* const kWeapons[] = {
    "Character/WeaponPivot/PistolHand/Pistol", "Character/WeaponPivot/RifleHand/Rifle",
    "Character/WeaponPivot/RifleHand/Shotgun", "Character/WeaponPivot/RifleHand/SniperRifle"};

// The kit playground's firing range played by named inputs and the camera's turns: the four
// pick-ups taken from the bench and the ground with the pistol in hand, each gun fired at the
// backstop, the sniper rifle reloaded, switching by wheel and buttons, a crate shot to pieces
// and, unarmed, a punch at a target. Each stage is read from its snapshot.
class PlaygroundWeapons : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static TempDir dir("lh-playweapons");
        run_ = new GameRun(runGame(dir, std::string("--scene Kit_Playground --assets ") +
                                            LONGHAUL_ASSETS_DIR + " --script " +
                                            LONGHAUL_SCRIPTS_DIR + "/kit_playground_weapons.json" +
                                            " --store " + (dir / "store.db")));
    }
    static void TearDownTestSuite() { delete run_, run_ = nullptr; }

    // An unknown stage name yields null rather than an error, because indexing a non-const JSON
    // object inserts the missing key.
    static const json& snap(const std::string& name) { return run_->dump["snapshots"][name]; }
    static json tpc(const std::string& stage, const char* field) {
        return dumpedField(snap(stage), "Character", "ThirdPersonController", field);
    }
    static json weapon(const std::string& stage, int i, const char* field) {
        return dumpedField(snap(stage), kWeapons[i], "Weapon", field);
    }
    static bool exists(const std::string& stage, const std::string& path) {
        return dumpedObject(snap(stage), path) != nullptr;
    }
    // Counts objects by the last part of their path, at the root or at any depth. The slash in the
    // suffix keeps longer names out: "Wall/BulletHole" counts as a "BulletHole",
    // "Wall/OldBulletHole" does not.
    static int named(const std::string& stage, const std::string& name) {
        int n = 0;
        for (const json& o : snap(stage)["objects"]) {
            const std::string p = o["path"];
            if (p == name || p.ends_with("/" + name)) ++n;
        }
        return n;
    }
    static GameRun* run_;
};
GameRun* PlaygroundWeapons::run_ = nullptr;

TEST_F(PlaygroundWeapons, RunsCleanly) {
    ASSERT_EQ(run_->code, 0) << run_->err;
    EXPECT_TRUE(run_->dump["failures"].empty()) << run_->dump["failures"];
    for (const json& line : run_->dump["log"])
        EXPECT_TRUE(line.get<std::string>().starts_with("Attacked with a "))
            << "only the punches' own lines: " << line;
    // Needed beside the loop, which would also pass on an empty log.
    EXPECT_FALSE(run_->dump["log"].empty()) << "the punch landed";
}

TEST_F(PlaygroundWeapons, EachKindIsPickedUpFromTheCrosshairIntoItsReserve) {
    ASSERT_EQ(run_->code, 0) << run_->err;
    // Every copy is checked in two snapshots: the one where it is aimed at, and the following one,
    // where it must be gone and its rounds added. The shotgun, for example, goes from locked to
    // unlocked with 24 + 6 = 30 rounds in reserve.
    struct Case {
        const char* aimed;  // the stage with the crosshair on the copy
        const char* after;  // the next stage
        const char* pickup; // the copy's path
        int weapon;
        bool lockedBefore;
        int reserve; // after, with the copy's magazine added
    } cases[] = {
        {"atShotgun", "atPistol", "FiringRange/ShotgunPickup", 2, true, 24 + 6},
        {"atPistol", "atSniper", "FiringRange/PistolPickup", 0, false, 48 + 12},
        {"atSniper", "atRifle", "FiringRange/SniperPickup", 3, true, 20 + 5},
        {"atRifle", "pickedUp", "FiringRange/RiflePickup", 1, false, 120 + 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pickup);
        EXPECT_EQ(tpc(c.aimed, "ToPickupWeapon"), true) << "the prompt shows";
        EXPECT_TRUE(exists(c.aimed, c.pickup));
        // The pistol and the rifle are unlocked before their copies are taken, so for them the
        // pick-up shows only in the reserve.
        EXPECT_EQ(weapon(c.aimed, c.weapon, "Unlocked"), !c.lockedBefore);
        EXPECT_FALSE(exists(c.after, c.pickup)) << "the copy is gone";
        EXPECT_EQ(weapon(c.after, c.weapon, "Unlocked"), true);
        EXPECT_EQ(weapon(c.after, c.weapon, "TotalBullets"), c.reserve);
        EXPECT_EQ(tpc(c.after, "WeaponID"), 0) << "a pick-up does not change the weapon in hand";
    }
    EXPECT_EQ(tpc("pickedUp", "ToPickupWeapon"), false) << "nothing left to pick up";
}

TEST_F(PlaygroundWeapons, EachGunFiresFromItsMuzzleAndTheSniperRifleReloads) {
    ASSERT_EQ(run_->code, 0) << run_->err;
    struct Case {
        const char* stage;
        int weapon;
        int magazine; // before
        int shotsAtLeast;
        bool holes; // its bullets leave holes in the backstop (the shotgun's pellets fly free)
    } cases[] = {
        {"pistolFired", 0, 12, 1, true},
        {"rifleFired", 1, 30, 4, true},
        {"shotgunFired", 2, 6, 1, false},
        {"sniperFired", 3, 5, 1, true},
    };
    // A running count: each case is compared with the stage before it, the first with the end of
    // the pick-ups. The rows must therefore stay in the order in which the script fires the guns.
    int holes = named("pickedUp", "BulletHole");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        EXPECT_EQ(tpc(c.stage, "WeaponID"), c.weapon);
        // An upper bound, so extra shots within the stage do no harm: the rifle starts with 30 and
        // must show 26 or fewer.
        EXPECT_LE(weapon(c.stage, c.weapon, "BulletsAmounts").get<int>(),
                  c.magazine - c.shotsAtLeast);
        EXPECT_TRUE(exists(c.stage, std::string(kWeapons[c.weapon]) + "/MuzzleFlash"));
        const int now = named(c.stage, "BulletHole");
        if (c.holes) {
            EXPECT_GT(now, holes);
        }
        // Updated for the shotgun too, so that the sniper rifle has to add a hole of its own to
        // whatever was there after the shotgun's stage.
        holes = now;
    }
    EXPECT_EQ(tpc("reloading", "IsReloading"), true);
    // One shot has left 4 of 5 rounds, and the count must not move while the reload is still
    // running.
    EXPECT_EQ(weapon("reloading", 3, "BulletsAmounts"), 4) << "the rounds change at the clip's end";
    EXPECT_EQ(tpc("reloaded", "IsReloading"), false);
    EXPECT_EQ(weapon("reloaded", 3, "BulletsAmounts"), 5);
    // The reserve of 25 comes from the pick-up. The reload takes 5 from it although just one round
    // was missing, so 20 remain and not 24.
    EXPECT_EQ(weapon("reloaded", 3, "TotalBullets"), 25 - 5) << "a whole magazine from the reserve";
}

TEST_F(PlaygroundWeapons, TheWheelAndTheButtonsSwitchAndOnlyTheWeaponInHandShows) {
    ASSERT_EQ(run_->code, 0) << run_->err;
    // Each step starts from the weapon of the row before: 3, back to 2, back to 1, on to 2, on to
    // 3, then no weapon at all.
    struct Case {
        const char* stage;
        int weapon;
    } cases[] = {{"reloaded", 3}, {"wheelBack", 2}, {"previous", 1},
                 {"wheelOn", 2},  {"next", 3},      {"unarmed", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        EXPECT_EQ(tpc(c.stage, "WeaponID"), c.weapon);
        EXPECT_EQ(tpc(c.stage, "IsArmed"), c.weapon >= 0);
        // For the unarmed row the weapon is -1, which matches no index, so all four must be
        // inactive. A weapon that is put away must still be listed in the dump, as its "active"
        // flag is read from there.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ((*dumpedObject(snap(c.stage), kWeapons[i]))["active"], i == c.weapon)
                << kWeapons[i];
    }
}

TEST_F(PlaygroundWeapons, RifleShotsBreakACrateIntoItsPieces) {
    ASSERT_EQ(run_->code, 0) << run_->err;
    const std::string crate = "FiringRange/BreakableRange/CrateRight";
    ASSERT_TRUE(exists("atCrate", crate));
    EXPECT_FALSE(exists("atCrate", "CrateFractured"));
    for (const char* stage : {"crateHit", "crateBroken"}) {
        SCOPED_TRACE(stage);
        EXPECT_FALSE(exists(stage, crate)) << "the whole crate is gone";
        const json* broken = dumpedObject(snap(stage), "CrateFractured");
        ASSERT_NE(broken, nullptr);
        // Taken from the earlier stage, because the whole crate no longer exists in this one.
        const json& where = (*dumpedObject(snap("atCrate"), crate))["position"];
        EXPECT_EQ((*broken)["position"], where) << "the pieces stand where it stood";
        int pieces = 0;
        for (const json& o : snap(stage)["objects"]) {
            const std::string p = o["path"];
            // "CrateFractured/" is 15 characters long, so a slash found from index 15 on means a
            // deeper object. "CrateFractured/Piece1" counts, "CrateFractured/Piece1/Mesh" does
            // not.
            if (p.starts_with("CrateFractured/Piece") && p.find('/', 15) == std::string::npos) {
                ++pieces;
                EXPECT_EQ(dumpedField(snap(stage), p, "Rigidbody", "isKinematic"), false)
                    << p << " is a loose body";
            }
        }
        EXPECT_GE(pieces, 4);
        EXPECT_TRUE(exists(stage, "FiringRange/BreakableRange/CrateRightBack")) << "not hit";
    }
}

TEST_F(PlaygroundWeapons, UnarmedTheFirePressPunchesATarget) {
    ASSERT_EQ(run_->code, 0) << run_->err;
    EXPECT_EQ(tpc("unarmed", "IsAttacking"), false);
    EXPECT_EQ(tpc("punching", "IsAttacking"), true);
    // Exactly one, so a punch that registers twice on the same target fails.
    EXPECT_EQ(named("punching", "PunchHit"), 1) << "the fist's hit on the target";
    EXPECT_EQ(named("punched", "PunchHit"), 0) << "gone after a second";
    EXPECT_EQ(tpc("punched", "IsAttacking"), false) << "the attack ends after 0.7 s";
}

} // namespace
} // namespace lh::test
