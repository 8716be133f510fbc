/*
 * Plays the ten levels in the full scene and checks what the player sees at each stage. A table
 * gives each level its vehicle, marker targets, cargo and cameras, and one loop takes the level
 * through intro, boarding, loading bay and delivery. Visibility is computed from the current
 * camera's transform and field of view, so a camera that is active but points elsewhere fails too.
 * The stages must run in this order, since each one starts from the state the last one left.
 */
#include <cmath>

#include "level_play/GameplayScene.h"
#include "level_play/Truck_Collision.h"
#include "platform/render/Camera.h"

namespace lh::test {
namespace {

// Whether a point is inside the current camera's picture (the window's 16:9, a small margin).
bool inView(const Camera& cam, Vec3 p) {
    const SceneObject& o = cam.object();
    // Turns the point into the camera's own axes, where z is the distance ahead and x and y are
    // the offsets from the centre of the picture.
    Vec3 l = o.rotation().inverse() * (p - o.position());
    // Rejects points behind the camera, which the ratios below would mirror into view, and keeps
    // the division away from zero.
    if (l.z < 0.5f) return false;
    // The slope of the top edge of the picture, from half the vertical field of view in radians,
    // less 5 percent. With 60 degrees it is 0.577 * 0.95 = 0.548, and 0.975 sideways, so a point
    // 10 ahead may lie 5.48 up or 9.75 to the side.
    float ty = std::tan(cam.fieldOfView * 0.5f * 3.14159265f / 180) * 0.95f;
    return std::abs(l.y / l.z) < ty && std::abs(l.x / l.z) < ty * 16 / 9;
}

// Every level of the shipped scene, from its intro to its close: which camera draws each part
// of the run and that it shows that level's places, the cargo on the truck and where the map
// marker points on each leg.
class Shots : public GameplayScene {
  protected:
    Camera& current() {
        // With no current camera there is nothing to return a reference to, so the throw fails the
        // test with a message instead of dereferencing null.
        Camera* c = Camera::current();
        if (!c) throw std::runtime_error("no camera draws");
        return *c;
    }
    std::string currentName() { return current().object().path(); }
    bool sees(const std::string& path) { return inView(current(), obj(path).position()); }
    // Gives an empty string when the marker has no parent, which then fails the comparison with a
    // target path.
    std::string markerTarget() {
        return obj("MapCube").parent() ? obj("MapCube").parent()->path() : "";
    }
};

// What one level is expected to show. An empty cargo means that no child of the cargo group may
// appear.
struct Level {
    int level;
    std::string vehicle;     // driven to the bay
    std::string firstTarget; // the marker's target on the way to the bay
    std::string cargo;       // the cargo group's child shown from the loading on, or none
    std::string secondTarget;
    std::string bayCamera, finishCamera;
};

TEST_F(Shots, EachLevelIsFilmedAtItsOwnPlacesAndCarriesItsCargo) {
    auto lv = [](int n) { return "Levels/Level" + std::to_string(n); };
    const std::string bayCam = "/Parking1/ParkingLights/BayCam";
    const Level levels[] = {
        {1, "Truck", "Targets/Target0", "", lv(1) + "/Delivery", lv(1) + bayCam,
         lv(1) + "/Delivery/FinishView"},
        {2, "Truck", "Targets/Target1", "", lv(2) + "/Delivery", lv(2) + bayCam,
         "FinishScene/Camera"},
        {3, "Car1", "Targets/Target2", "", "Targets/Target2/SecondCarTarget",
         "Intro/Shot1/TransporterCar", lv(3) + "/Delivery/FinishView"},
        {4, "Truck", "Targets/Target3", "", lv(4) + "/Delivery", lv(4) + bayCam,
         "FinishScene/Camera"},
        {5, "Truck", "Targets/Target4", "Cargo0", "Targets/Cargo5", lv(5) + bayCam,
         "FinishScene/Camera"},
        {6, "Truck", "Targets/Target6", "Cargo1", "Targets/Cargo7", lv(6) + bayCam,
         "FinishScene/Camera"},
        {7, "Truck", "Targets/Target8", "Cargo2", "Targets/Cargo9", lv(7) + bayCam,
         "FinishScene/Camera"},
        {8, "Truck", "Targets/Target10", "Cargo5", "Targets/Cargo11", lv(8) + bayCam,
         "FinishScene/Camera"},
        {9, "Truck", "Targets/Target12", "Cargo3", "Targets/Cargo13", lv(9) + bayCam,
         "FinishScene/Camera"},
        {10, "Truck", "Targets/Target14", "Cargo5", "Targets/Cargo15", lv(10) + bayCam,
         "FinishScene/Camera"},
    };
    for (const Level& c : levels) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        // The bay and the delivery point are looked up under the level's own branch, so a camera
        // that films another level's places is caught.
        const std::string bay = lv(c.level) + "/Parking1", delivery = lv(c.level) + "/Delivery";
        const bool carLevel = c.level == 3;
        openFullScene(c.level);

        runUntil(3);
        EXPECT_EQ(currentName(), "Intro/Shot1/TransporterCar");
        EXPECT_TRUE(sees(c.vehicle)) << "the first shot shows the level's start";
        EXPECT_TRUE(sees(bay)) << "and the way to its bay";
        runUntil(10);
        EXPECT_EQ(currentName(), "Intro/Shot2");
        EXPECT_TRUE(sees(c.vehicle)) << "the second shot shows the vehicle at the start";

        boardAndStart(c.vehicle);
        EXPECT_EQ(markerTarget(), c.firstTarget) << "first leg";
        moveTo(c.vehicle, bay);
        tick(2);
        EXPECT_EQ(currentName(), c.bayCamera);
        EXPECT_TRUE(sees(carLevel ? "CarTransporter" : c.vehicle)) << "the loading is in view";
        if (carLevel) {
            EXPECT_FALSE(sees(c.vehicle)) << "the car sent out of sight is not";
            // The two waits add up to 12.2 s, just past the 12 s loading. The first check falls in
            // the middle, the second after the end.
            runFor(6);
            EXPECT_TRUE(shown("CarTransporter/LoadedCar")) << "the car drives onto the deck";
            EXPECT_TRUE(sees("CarTransporter/LoadedCar"));
            runFor(6.2);
            EXPECT_TRUE(shown("CarTransporter/LoadedCar")) << "and stays there";
            // After the loading the driver is on foot beside the second car, so the boarding steps
            // are repeated for it.
            moveTo("Driver", "Car2/EnterZone");
            runFor(0.2);
            click("Canvas/EnterButton");
            runFor(2.2);
            click("Canvas/StartButton");
            tick();
        } else {
            runFor(6);
            EXPECT_EQ(currentName(), c.bayCamera) << "the whole park";
            // 14.3 s in total covers the 12 s hold and, on levels with cargo, the 2 s dark screen
            // after it.
            runFor(8.3);
        }
        EXPECT_EQ(markerTarget(), c.secondTarget) << "second leg";
        for (int i = 0; i <= 6; ++i) {
            std::string child = "Cargo" + std::to_string(i);
            // Cargo6 accompanies the level's own cargo except on level 8. Level 5 shows Cargo0 and
            // Cargo6, level 8 only Cargo5, and level 1 none.
            bool loaded = child == c.cargo || (i == 6 && !c.cargo.empty() && c.level != 8);
            EXPECT_EQ(shown("Truck/CargoGroup/" + child), loaded) << child << " after loading";
        }

        const std::string driven = carLevel ? "Car2" : c.vehicle;
        moveTo(driven, delivery);
        tick(2);
        EXPECT_EQ(currentName(), c.finishCamera);
        EXPECT_TRUE(sees(delivery)) << "the finish shows the delivery point";
        EXPECT_TRUE(shown("EffectsFinish/Confetti"));
        EXPECT_LT(distance(obj("EffectsFinish").position(), obj(delivery).position()), 1)
            << "the effects at the level's delivery point";
        if (!c.cargo.empty()) {
            EXPECT_TRUE(shown("Truck/CargoGroup/" + c.cargo)) << "delivered with its cargo";
        }
        // Levels 1 and 3 move the vehicle away at the finish, so there its absence from the
        // picture is the correct result.
        if (c.level == 1 || carLevel) {
            EXPECT_FALSE(sees(driven)) << "the vehicle sent out of sight is not in the shot";
        } else {
            EXPECT_TRUE(sees(driven)) << "the truck at the delivery point is";
        }
        // Level 3 finishes after 8 s and the others after 12 s; the extra 0.2 s gets past that
        // moment.
        runFor(carLevel ? 8.2 : 12.2);
        ASSERT_TRUE(shown("Canvas/CompleteUI"));
        if (c.level == 1 || carLevel) {
            EXPECT_EQ(currentName(), c.finishCamera) << "the finish stays under the panel";
            EXPECT_FALSE(sees(driven));
        }
    }
}

} // namespace
} // namespace lh::test
