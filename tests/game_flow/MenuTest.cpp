/*
 * Plays the menu the way a user would and checks what comes of it. Tests put coins, trucks or
 * levels in the store where they matter, then open() loads the scene and runs a frame, and clicks
 * lead from panel to panel. Results are read back from the scene objects, the store, the shared
 * truck material, the log and the engine's list of recorded service calls. The chosen level, truck
 * and mode are class-wide and outlive a scene, so some tests dirty them first to see what a new
 * menu resets. Timed steps count frames at 60 to the second.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "game_flow/MenuScene.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Material.h"
#include "platform/services/Ads.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lh::test {
namespace {

// The helpers flatten state into one string, so a single comparison catches a missing, an extra
// and a misplaced entry alike.
class MenuTest : public MenuScene {
  protected:
    // The panels under the canvas that are showing, by name.
    std::string visiblePanels() {
        std::string out;
        // Goes through the direct children only, in scene order. Any active child counts, so
        // expecting "Main_Panel" alone also says that the loading cover is off.
        for (SceneObject* p : obj("Canvas").children())
            if (p->activeSelf()) out += (out.empty() ? "" : ",") + p->name;
        return out;
    }
    // The advertising calls recorded since `from`, in order.
    std::string adsSince(size_t from) {
        std::string out;
        auto& calls = engine->services.calls();
        // `from` is an index into the calls of all services, not just the adverts, so callers take
        // it from calls().size() before they act. The tap sound of the same click is passed over
        // by the service check.
        for (size_t i = from; i < calls.size(); ++i)
            if (calls[i].service == "ads") out += (out.empty() ? "" : ",") + calls[i].call;
        return out;
    }
    // The material is looked up by name rather than through the scene, so the same call works in
    // the menu and after gameplay has loaded.
    std::string texture() { return Materials::get("TruckMat").mainTexture; }
    // Reads the label even while the tag around it is hidden: truck 1 has the text " FREE " under
    // a tag that does not show.
    std::string price() { return comp<Text>("Canvas/Truck_S_Panel/PriceTag/Truck_Price").text; }
};

TEST_F(MenuTest, EntryShowsTheMainPanelTruckOneAndTheTopBanners) {
    store->setInt("Coin", 1500);
    // This and the next two lines plant values a fresh menu must overwrite. Without them the
    // checks for truck 1 and level 1 could pass on values that were there already.
    Materials::get("TruckMat").mainTexture = "left over from play";
    MenuUI__Managar::level_No = 7;
    MenuUI__Managar::BranticTruck_No = 3;
    open();
    EXPECT_EQ(visiblePanels(), "Main_Panel");
    EXPECT_TRUE(shown("MainCamera"));
    EXPECT_FALSE(shown("Showroom/ShowroomCamera"));
    EXPECT_EQ(texture(), "truck1_paint");
    EXPECT_EQ(MenuUI__Managar::level_No, 1);
    EXPECT_EQ(MenuUI__Managar::BranticTruck_No, 1);
    EXPECT_EQ(MenuUI__Managar::Instance.get(), &menu());
    EXPECT_EQ(engine->time.targetFrameRate, 0);
    EXPECT_FALSE(obj("Canvas/Truck_S_Panel/PriceTag").activeSelf());
    EXPECT_EQ(adsSince(0), "showTopLeftBanner,showTopRightBanner");
    // The two leading spaces are part of the label's format.
    EXPECT_EQ(comp<Text>("Canvas/Main_Panel/Coins").text, "  1500");
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(Log::lines().empty()) << Log::lines().front();
}

TEST_F(MenuTest, AMenuSceneWithMissingPartsIsReportedOnceAndKeepsRunning) {
    // The altered scene goes into the test's own folder, which leaves the shared fixture as it is.
    // It keeps the fixture's name.
    std::string file = dir + "/" + kLobby + ".json";
    nlohmann::json scene = nlohmann::json::parse(std::ifstream(kLobbyFile));
    nlohmann::json& m = scene["objects"][0]["components"][0];
    // The path above goes by position. If the fixture's objects are reordered, this stops the test
    // before it edits the wrong component.
    ASSERT_EQ(m["type"], "MenuUI__Managar");
    m.erase("Music");
    // One usable entry and one null: the report must say 1 of 4, so a null counts as missing just
    // like an absent entry.
    m["EarningCoins"] = {"Canvas/Main_Panel/Coins", nullptr};
    m["TruckTature"] = {"truck1_paint"};
    // The stream is a temporary that closes at the end of this statement, so the whole file is on
    // disk before open() reads it.
    std::ofstream(file) << scene.dump(1);
    open(file);
    tick(30);
    // An assertion rather than an expectation, because the loop below indexes the first line.
    ASSERT_EQ(Log::lines().size(), 1u) << "one line, not one a frame";
    for (const char* fault : {"Music is not set", "EarningCoins has 1 of the 4 entries",
                              "TruckTature has 1 of the 3 textures"})
        EXPECT_NE(Log::lines()[0].find(fault), std::string::npos) << Log::lines()[0];
    click("Canvas/Main_Panel/Play");
    EXPECT_EQ(visiblePanels(), "Truck_S_Panel") << "what is there still works";
    // Only the first texture was left in the list, so choosing truck 2 has none to apply and adds
    // the second log line.
    click("Canvas/Truck_S_Panel/Truck2Button");
    EXPECT_EQ(Log::lines().size(), 2u) << "a missing texture fails that press, logged";
}

// Each button of the flow, from the main panel out and back, with the panel it leaves showing,
// the camera in use and the adverts it asks for.
TEST_F(MenuTest, PanelFlowBackCommandsCamerasAndAdverts) {
    // The rows form one walk: each starts from the panel the row before left showing, so a row
    // cannot be moved or dropped alone.
    struct Step {
        const char* button;
        const char* panels;
        bool showroomCamera;
        const char* ads;
    } steps[] = {
        {"Canvas/Main_Panel/Play", "Truck_S_Panel", true, ""},
        {"Canvas/Truck_S_Panel/Back", "Main_Panel", false, ""},
        {"Canvas/Main_Panel/Play", "Truck_S_Panel", true, ""},
        {"Canvas/Truck_S_Panel/DoneButton", "Mode_Panel", true, "showBottomLeftRectangle"},
        {"Canvas/Mode_Panel/Back", "Truck_S_Panel", true, "destroyBottomLeftBanner"},
        {"Canvas/Truck_S_Panel/DoneButton", "Mode_Panel", true, "showBottomLeftRectangle"},
        {"Canvas/Mode_Panel/ModeOne", "Levels_Panel", true, "destroyBottomLeftBanner"},
        {"Canvas/Levels_Panel/Back", "Mode_Panel", true, "showBottomLeftRectangle"},
        {"Canvas/Mode_Panel/Back", "Truck_S_Panel", true, "destroyBottomLeftBanner"},
        {"Canvas/Mode_Panel/ModeOne", "Truck_S_Panel", true, ""}, // hidden: no click reaches it
        {"Canvas/Truck_S_Panel/Back", "Main_Panel", false, ""},
        // The quit panel carries LoadAds: its adverts come as it opens and go as it closes.
        {"Canvas/Main_Panel/Exit", "Quit_Panel", false,
         "showFullScreenAdvert,showTopLeftBanner,showBottomLeftRectangle,showBottomLeftRectangle"},
        {"Canvas/Quit_Panel/No", "Main_Panel", false,
         "hideTopLeftBanner,hideBottomLeftBanner,destroyBottomLeftBanner"},
    };
    open();
    for (const Step& s : steps) {
        size_t from = engine->services.calls().size();
        size_t tapsBefore = taps();
        // Must be read before the click, which may hide the very button it presses. The hidden
        // ModeOne row gives false here and so expects no tap sound.
        bool reachable = shown(s.button);
        click(s.button);
        EXPECT_EQ(visiblePanels(), s.panels) << s.button;
        EXPECT_EQ(shown("Showroom/ShowroomCamera"), s.showroomCamera) << s.button;
        EXPECT_EQ(shown("MainCamera"), !s.showroomCamera) << s.button;
        EXPECT_EQ(adsSince(from), s.ads) << s.button;
        EXPECT_EQ(taps(), tapsBefore + (reachable ? 1 : 0)) << s.button;
    }
    EXPECT_EQ(MenuUI__Managar::Mode_No, 1) << "set by ModeOne and kept";
    // The quit panel asks for the rectangle twice and destroys it once; no banner may be left
    // after that.
    EXPECT_FALSE(Ads::current().hasBottomLeftBanner());
}

TEST_F(MenuTest, UnknownCommandsDoNothingNotEvenTheTapSound) {
    // Near misses of real commands: another case, a trailing space, a padded number, levels just
    // outside 1 to 10, and words that belong to another operation. They pass only if commands are
    // compared whole.
    struct Case {
        const char* op;
        const char* command;
    } cases[] = {
        {"Functions_Buttons", "Play_button"},
        {"Functions_Buttons", "play_button "},
        {"Functions_Buttons", ""},
        {"Functions_Buttons", "select"},
        {"Modeselection", "modeone"},
        {"Modeselection", "ModeTwo"},
        {"Levels_Selection", "Lvl0"},
        {"Levels_Selection", "Lvl11"},
        {"Levels_Selection", "Lvl01"},
        {"Levels_Selection", "lvl1"},
        {"Levels_Selection", "Lvl1 "},
        {"ExitSelection", "Yes"},
        {"ExitSelection", "play_button"},
        {"Brantic_truckSelection", "Select"},
        {"Brantic_truckSelection", "exit"},
    };
    open();
    // The menu sets the level to 1 on entry, so 4 makes a stray reset visible as well as a stray
    // choice.
    MenuUI__Managar::level_No = 4;
    for (auto& c : cases) {
        size_t from = engine->services.calls().size();
        // Operations are looked up by name and called directly, since the scene's buttons carry
        // only their own fixed commands. The assertion below turns a misspelt name in the table
        // into a failure instead of a null call.
        const OpInfo* op = menu().type().op(c.op);
        ASSERT_NE(op, nullptr) << c.op;
        op->invoke(menu(), Arg{std::string(c.command)});
        tick();
        // Compares the count over all services, so a sound or an advert would both show up.
        EXPECT_EQ(engine->services.calls().size(), from) << c.op << " \"" << c.command << "\"";
        EXPECT_EQ(visiblePanels(), "Main_Panel") << c.op << " \"" << c.command << "\"";
        EXPECT_EQ(MenuUI__Managar::level_No, 4) << c.command;
        EXPECT_EQ(MenuUI__Managar::Mode_No, 0) << c.command;
    }
    EXPECT_TRUE(Log::lines().empty()) << "ignored silently";
}

TEST_F(MenuTest, EachLevelButtonSetsItsOwnNumberAndShowsTheLoadingCover) {
    // Opens all ten buttons; on a fresh store only level 1 could be pressed.
    store->setInt("levels", 10);
    open();
    for (int n = 10; n >= 1; --n) { // "Lvl10" before "Lvl1": compared whole, not by prefix
        // The previous click hid this panel and raised the cover, so both are put back before the
        // next one. Setting the panel active also skips the truck and mode steps.
        obj("Canvas/Levels_Panel").setActive(true);
        obj("Canvas/Loading_Screen").setActive(false);
        tick();
        click("Canvas/Levels_Panel/Lvl" + std::to_string(n));
        EXPECT_EQ(MenuUI__Managar::level_No, n);
        EXPECT_TRUE(shown("Canvas/Loading_Screen")) << n;
        EXPECT_FALSE(shown("Canvas/Levels_Panel")) << n;
    }
}

TEST_F(MenuTest, LevelChoiceLoadsTheGameplaySceneAfterThreeSeconds) {
    store->setInt("levels", 2);
    open();
    obj("Canvas/Levels_Panel").setActive(true);
    tick();
    size_t from = engine->services.calls().size();
    click("Canvas/Levels_Panel/Lvl2");
    // The first three adverts match those the quit panel asks for as it opens; the cover and one
    // more rectangle follow.
    EXPECT_EQ(adsSince(from), "showFullScreenAdvert,showTopLeftBanner,showBottomLeftRectangle,"
                              "showLoadingCover,showBottomLeftRectangle");
    tick(60);
    // Cuts the list after its last comma, leaving just the latest call.
    EXPECT_EQ(adsSince(from).substr(adsSince(from).rfind(',') + 1), "showFullScreenAdvert")
        << "the loading cover ends in a full-screen advert";
    // With the 60 frames above this makes 179, one short of 3 s at 60 frames a second. The next
    // frame is the 180th and must load the scene.
    tick(119); // 2.98 s
    EXPECT_EQ(engine->activeSceneName(), kLobby);
    tick(1);
    EXPECT_EQ(engine->activeSceneName(), "3rd_Scene");
    EXPECT_EQ(MenuUI__Managar::level_No, 2);
}

TEST_F(MenuTest, ComingBackFromGameplayResetsLevelAndTruckButKeepsTheMode) {
    // "Truck2" marks truck 3 as owned, without which the confirm button would not show for it.
    // "levels" at 5 opens the Lvl5 button pressed below.
    store->setInt("Truck2", 1);
    store->setInt("levels", 5);
    open();
    click("Canvas/Main_Panel/Play");
    click("Canvas/Truck_S_Panel/Truck3Button");
    click("Canvas/Truck_S_Panel/DoneButton");
    click("Canvas/Mode_Panel/ModeOne");
    click("Canvas/Levels_Panel/Lvl5");
    tick(180);
    ASSERT_EQ(engine->activeSceneName(), "3rd_Scene");
    EXPECT_EQ(texture(), "truck3_paint") << "the choice reaches play through the material";
    EXPECT_EQ(MenuUI__Managar::BranticTruck_No, 3);
    engine->loadScene("2nd_Scene");
    tick(2);
    ASSERT_EQ(engine->activeSceneName(), "2nd_Scene");
    EXPECT_EQ(MenuUI__Managar::level_No, 1);
    EXPECT_EQ(MenuUI__Managar::BranticTruck_No, 1);
    EXPECT_EQ(MenuUI__Managar::Mode_No, 1);
    EXPECT_EQ(texture(), "truck1_paint");
    EXPECT_EQ(visiblePanels(), "Main_Panel");
}

// The truck buttons with each truck owned or not: the price tag, the buttons, the texture and
// the truck on the spot.
TEST_F(MenuTest, ShowingATruck) {
    // Keys run one behind the truck numbers: truck 2 is stored under "Truck1", truck 3 under
    // "Truck2". The last row owns truck 2 and shows that this does not free truck 3; the row with
    // a stored 0 shows that the key's presence alone is not ownership.
    struct Case {
        int truck;
        const char* key; // stored before the menu opens
        int value;
        const char* price;
        bool priceTag;
        bool owned; // confirm button rather than buy button
    } cases[] = {
        {1, nullptr, 0, " FREE ", false, true}, {2, nullptr, 0, "500$", true, false},
        {2, "Truck1", 1, "", false, true},      {2, "Truck1", 0, "500$", true, false},
        {3, nullptr, 0, "1500$", true, false},  {3, "Truck2", 1, "", false, true},
        {3, "Truck1", 1, "1500$", true, false},
    };
    // Slot 0 is a filler, so the truck number is the index.
    const char* buttons[] = {"", "Truck1Button", "Truck2Button", "Truck3Button"};
    for (auto& c : cases) {
        SCOPED_TRACE("truck " + std::to_string(c.truck) + " with " + (c.key ? c.key : "nothing") +
                     " = " + std::to_string(c.value));
        // Each row needs its own store, and the key must be written before open().
        reset();
        if (c.key) store->setInt(c.key, c.value);
        open();
        click("Canvas/Main_Panel/Play");
        click("Canvas/Truck_S_Panel/Truck3Button"); // from another truck, so the switch shows
        click(std::string("Canvas/Truck_S_Panel/") + buttons[c.truck]);
        EXPECT_EQ(MenuUI__Managar::BranticTruck_No, c.truck);
        EXPECT_EQ(texture(), "truck" + std::to_string(c.truck) + "_paint");
        EXPECT_EQ(price(), c.price);
        EXPECT_EQ(shown("Canvas/Truck_S_Panel/PriceTag"), c.priceTag);
        EXPECT_EQ(shown("Canvas/Truck_S_Panel/DoneButton"), c.owned);
        EXPECT_EQ(shown("Canvas/Truck_S_Panel/Purchase_Button"), !c.owned);
        for (int t = 1; t <= 3; ++t)
            EXPECT_EQ(shown("Showroom/Truck" + std::to_string(t)), t == c.truck) << t;
        SceneObject& truck = obj("Showroom/Truck" + std::to_string(c.truck));
        EXPECT_EQ(truck.position(), obj("Showroom/TruckSpot").position());
        EXPECT_EQ(truck.rotation(), obj("Showroom/TruckSpot").rotation());
    }
}

TEST_F(MenuTest, BuyingATruck) {
    // Each price is tried one coin short and exact: 499 buys nothing, 500 buys truck 2 and leaves
    // 0, 600 leaves 100.
    struct Case {
        int truck;
        int coins;
        bool bought;
        int coinsAfter;
        const char* key; // set to 1 by the purchase
    } cases[] = {
        {2, 499, false, 499, "Truck1"}, {2, 500, true, 0, "Truck1"},
        {2, 600, true, 100, "Truck1"},  {3, 1499, false, 1499, "Truck2"},
        {3, 1500, true, 0, "Truck2"}, // truck 3 is stored under "Truck2"
    };
    for (auto& c : cases) {
        SCOPED_TRACE("truck " + std::to_string(c.truck) + " with " + std::to_string(c.coins));
        reset();
        store->setInt("Coin", c.coins);
        open();
        click("Canvas/Main_Panel/Play");
        click(c.truck == 2 ? "Canvas/Truck_S_Panel/Truck2Button"
                           : "Canvas/Truck_S_Panel/Truck3Button");
        size_t tapsBefore = taps();
        click("Canvas/Truck_S_Panel/Purchase_Button");
        EXPECT_EQ(taps(), tapsBefore) << "buying plays no tap sound";
        EXPECT_EQ(store->getInt("Coin"), c.coinsAfter);
        EXPECT_EQ(store->getInt(c.key), c.bought ? 1 : 0);
        EXPECT_FALSE(store->hasKey("Truck3"));
        if (!c.bought) {
            // getInt() gives 0 for an absent key as well, so only hasKey() can tell that a refused
            // purchase wrote nothing.
            EXPECT_FALSE(store->hasKey(c.key)) << "nothing is written";
        }
        EXPECT_EQ(shown("Canvas/Truck_S_Panel/PurchasedMsg"), c.bought);
        EXPECT_EQ(shown("Canvas/Truck_S_Panel/No_Money"), !c.bought);
        EXPECT_EQ(shown("Canvas/Truck_S_Panel/DoneButton"), c.bought);
        EXPECT_EQ(shown("Canvas/Truck_S_Panel/Purchase_Button"), !c.bought);
        EXPECT_EQ(shown("Canvas/Truck_S_Panel/PriceTag"), !c.bought);
        EXPECT_EQ(price(), c.bought ? "" : (c.truck == 2 ? "500$" : "1500$"));
        // 119 frames is just under 2 s; the single frame below completes the 120.
        tick(119);
        EXPECT_TRUE(shown("Canvas/Truck_S_Panel/PurchasedMsg") ||
                    shown("Canvas/Truck_S_Panel/No_Money"))
            << "the message stays 2 s";
        tick(1);
        EXPECT_FALSE(shown("Canvas/Truck_S_Panel/PurchasedMsg"));
        EXPECT_FALSE(shown("Canvas/Truck_S_Panel/No_Money"));
        if (c.bought) {
            // Leaving the truck and coming back shows it through the truck button's path, which
            // must agree with what the purchase itself left on screen.
            click("Canvas/Truck_S_Panel/Truck1Button");
            click(c.truck == 2 ? "Canvas/Truck_S_Panel/Truck2Button"
                               : "Canvas/Truck_S_Panel/Truck3Button");
            EXPECT_EQ(price(), "") << "an owned truck shows no price";
            EXPECT_FALSE(shown("Canvas/Truck_S_Panel/PriceTag"));
            EXPECT_TRUE(shown("Canvas/Truck_S_Panel/DoneButton"));
        }
    }
}

// A disk that cannot take the commit (a full one): the purchase is not shown as made, and the
// coins and the truck stay as they were, on disk and on screen.
TEST_F(MenuTest, APurchaseThatCannotBeSavedLeavesTheTruckForSale) {
    store->setInt("Coin", 600);
    open();
    click("Canvas/Main_Panel/Play");
    click("Canvas/Truck_S_Panel/Truck2Button");
    // The size limit applies to a whole process, and a lowered hard limit cannot in general be
    // raised again. A child takes it, so later tests can still write files.
    pid_t pid = fork();
    if (pid == 0) {
        // Forbid the files from growing: the commit cannot write its log.
        signal(SIGXFSZ, SIG_IGN);
        rlimit lim{};
        // The limit is the log's present size, so any write past its end fails. With the signal
        // ignored, the write returns an error instead of ending the process.
        lim.rlim_cur = lim.rlim_max = std::filesystem::file_size(store->path() + "-wal");
        setrlimit(RLIMIT_FSIZE, &lim);
        click("Canvas/Truck_S_Panel/Purchase_Button");
        tick();
        // Checks made by the test framework in the child would not reach the parent, so each
        // failure sets one bit and the exit status carries them. A status of 18 would mean message
        // (2) and labels (16). Six bits give at most 63, which fits an exit status.
        int fault = 0;
        if (store->getInt("Coin") != 600 || store->hasKey("Truck1")) fault |= 1;
        if (shown("Canvas/Truck_S_Panel/PurchasedMsg")) fault |= 2;
        if (!shown("Canvas/Truck_S_Panel/Purchase_Button") ||
            shown("Canvas/Truck_S_Panel/DoneButton"))
            fault |= 4;
        if (price() != "500$") fault |= 8;
        if (comp<Text>("Canvas/Main_Panel/Coins").text != "  600") fault |= 16;
        if (Log::lines().size() != 1 ||
            Log::lines()[0].find("could not save \"Coin\" = 100, \"Truck1\" = 1") ==
                std::string::npos)
            fault |= 32;
        // Leaves at once, without the exit handlers or the fixture's teardown, so the child does
        // not carry on as a second copy of the test run.
        _exit(fault);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // The exit status means something only after a normal exit, so a crashed child has to be ruled
    // out first.
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "bit 1 store, 2 message, 4 buttons, 8 price, 16 "
                                         "labels, 32 log";
}

TEST_F(MenuTest, BuyingWithTruckOneShownDoesNothing) {
    store->setInt("Coin", 5000);
    open();
    click("Canvas/Main_Panel/Play");
    // Called directly because the buy button is hidden for truck 1. With 5000 coins, enough for
    // either truck on sale, a shortage of money cannot be what stops it.
    menu().Purchased_Method();
    tick();
    EXPECT_EQ(store->getInt("Coin"), 5000);
    EXPECT_FALSE(shown("Canvas/Truck_S_Panel/PurchasedMsg"));
    EXPECT_FALSE(shown("Canvas/Truck_S_Panel/No_Money"));
}

TEST_F(MenuTest, CoinLabelsShowAPurchaseOnTheNextFrame) {
    store->setInt("Coin", 600);
    open();
    click("Canvas/Main_Panel/Play");
    click("Canvas/Truck_S_Panel/Truck2Button");
    // A direct call leaves the frame to the test, so the labels can be read both before and after
    // it.
    menu().Purchased_Method();
    const char* labels[] = {"Canvas/Main_Panel/Coins", "Canvas/Truck_S_Panel/Coins",
                            "Canvas/Mode_Panel/Coins", "Canvas/Levels_Panel/Coins"};
    for (const char* l : labels)
        EXPECT_EQ(comp<Text>(l).text, "  600") << l;
    tick();
    for (const char* l : labels)
        EXPECT_EQ(comp<Text>(l).text, "  100") << l << " (hidden too)";
}

TEST_F(MenuTest, SlidersSetTheVolumesAtTheNextFrame) {
    open();
    EXPECT_FLOAT_EQ(comp<AudioSource>("Menu/Music").volume, 0.2f);
    comp<Slider>("Canvas/Main_Panel/MusicSlider").setValue(0.7f);
    comp<Slider>("Canvas/Main_Panel/SfxSlider").setValue(0.3f);
    // The slider reaches the menu's own field at once, while the audio source keeps its old volume
    // until the next frame copies it over.
    EXPECT_FLOAT_EQ(menu().musicVolume, 0.7f);
    EXPECT_FLOAT_EQ(comp<AudioSource>("Menu/Music").volume, 0.2f);
    tick();
    EXPECT_FLOAT_EQ(comp<AudioSource>("Menu/Music").volume, 0.7f);
    EXPECT_FLOAT_EQ(AudioListener::volume, 0.3f);
}

TEST_F(MenuTest, ShowroomCameraCirclesTheTruckSpot) {
    open();
    SceneObject& cam = obj("Showroom/ShowroomCamera");
    Vec3 pivot = obj("Showroom/TruckSpot").position();
    Vec3 a = cam.position() - pivot;
    Quat facing = cam.rotation();
    tick(60); // 1 s at 40 degrees per second
    Vec3 b = cam.position() - pivot;
    // Drops the height, because the angle between two tilted offsets is smaller than the turn
    // about the up axis: at 45 degrees of elevation a turn of 40 would measure only about 28.
    auto flat = [](Vec3 v) { return Vec3{v.x, 0, v.z}; };
    EXPECT_NEAR(b.y, a.y, 1e-4) << "about the up axis";
    EXPECT_NEAR(b.magnitude(), a.magnitude(), 1e-3);
    EXPECT_NEAR(angleBetween(flat(a), flat(b)), 40.0f, 0.05f);
    EXPECT_NEAR(angleBetween(facing, cam.rotation()), 40.0f, 0.05f);
    // The angles are unsigned, so the 40 degrees above would also pass for a camera turning
    // against its orbit. Comparing its heading with its offset before and after rules that out.
    EXPECT_NEAR(angleBetween(flat(a), flat(facing.forward())),
                angleBetween(flat(b), flat(cam.rotation().forward())), 0.05f)
        << "it keeps facing the truck as it goes round";
}

} // namespace
} // namespace lh::test
