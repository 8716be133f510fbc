/*
 * Drives the main menu: button commands swap panels, a showroom displays and sells trucks, and
 * picking a level loads the gameplay scene. The path runs from the main panel to the showroom,
 * then mode, then level, and each step hides the panel it leaves. Choices land in the class-wide
 * fields, while coins and purchases go to the settings store. start() has to run before the link
 * buttons work, since it reads the page addresses they open. Slider values and the coin balance
 * reach the audio and the labels through update().
 */
#include "game_flow/MenuUI__Managar.h"

#include <string_view>

#include "game_flow/ProgressKeys.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/services/Ads.h"
#include "platform/services/App.h"
#include "platform/services/Url.h"
#include "platform/store/Settings.h"

namespace lh {

namespace {

// The trucks for sale: the store key says whether truck `truck` was bought.
struct Offer {
    int truck;
    int price;
    const StoreKey* key;
    const char* priceText;
};
// Truck numbers run one ahead of the key names: truck 2 is recorded under Truck1, truck 3 under
// Truck2. Truck 1 has no row, which is what makes it free.
constexpr Offer kOffers[] = {{2, 500, &progress::Truck1, "500$"},
                             {3, 1500, &progress::Truck2, "1500$"}};

// Null for a truck without a row, such as truck 1; showTruck reads that as owned, Purchased_Method
// as nothing to sell.
const Offer* offerFor(int truck) {
    for (const Offer& o : kOffers)
        if (o.truck == truck) return &o;
    return nullptr;
}

constexpr int kLevels = 10;
constexpr float kMessageSeconds = 2;
constexpr float kLoadingSeconds = 3;
constexpr const char* kGameplayScene = "3rd_Scene";

} // namespace

// Scene faults are reported once here; the frame update then skips what is missing instead of
// logging it every frame.
void MenuUI__Managar::reportSceneFaults() {
    std::string faults;
    // Puts the separator in front of each fault but the first, so they all fit in one log entry.
    auto fault = [&](const std::string& f) { faults += (faults.empty() ? "" : "; ") + f; };
    for (const std::string& name : unsetReferences())
        fault(name + " is not set");
    // The tag is switched through the label's parent, so without one showPriceTag does nothing.
    if (Truck_Price && !Truck_Price->object().parent())
        fault("Truck_Price has no parent to act as price tag");
    // Only the first `need` entries are used.
    auto entries = [&](const char* name, const auto& list, size_t need) {
        // Counts filled slots among the first `need`: a list of 3 with one slot empty reports 2 of
        // 4.
        size_t set = 0;
        for (size_t i = 0; i < need && i < list.size(); ++i)
            set += bool(list[i]);
        if (set < need)
            fault(std::string(name) + " has " + std::to_string(set) + " of the " +
                  std::to_string(need) + " entries it needs");
    };
    entries("EarningCoins", EarningCoins, kCoinLabels);
    entries("Scene_Cameras", Scene_Cameras, 2);
    if (!TruckMat.get()) fault("TruckMat is not set");
    if (TruckTature.size() < size_t(kTrucks))
        fault("TruckTature has " + std::to_string(TruckTature.size()) +
              " of the 3 textures it needs");
    if (!faults.empty()) Log::error("MenuUI__Managar on \"" + object().path() + "\": " + faults);
}

void MenuUI__Managar::start() {
    reportSceneFaults();
    pages_ = ExternalPages::read(engine().library().assetsDir() + "/config.json");

    Instance = this;
    // paintTruck indexes with at(), which throws on an empty list, so that case is skipped.
    if (!TruckTature.empty()) paintTruck(1);
    engine().time.targetFrameRate = 0;
    engine().time.resumeNormalSpeed();
    // The selections are class-wide and outlive this component, so level and truck are reset here;
    // Mode_No keeps its last value.
    level_No = 1;
    BranticTruck_No = 1;
    showPriceTag(false);
    Ads::showTopLeftBanner();
    Ads::showTopRightBanner();
}

void MenuUI__Managar::update() {
    // The sliders only change the fields; the volumes follow here, a frame later.
    if (AudioSource* m = Music.get()) m->volume = musicVolume;
    AudioListener::volume = SFX;
    // Bounded by the label count and by the list, so a short list is fine and extra entries stay
    // untouched. The balance is read again each time, so a purchase shows up without a refresh of
    // its own.
    for (size_t i = 0; i < size_t(kCoinLabels) && i < EarningCoins.size(); ++i)
        if (Text* label = EarningCoins[i].get())
            label->text = "  " + std::to_string(Settings::get(progress::Coin));
}

void MenuUI__Managar::updatevolume(float volume) {
    musicVolume = volume;
}
void MenuUI__Managar::updateAudioListner(float volume) {
    SFX = volume;
}

void MenuUI__Managar::tap() {
    BtnTapSound->play();
}

// Truck n uses entry n - 1, so n runs from 1 to the list's size: with two textures, n = 3 throws
// from at().
void MenuUI__Managar::paintTruck(int n) {
    if (Material* m = TruckMat.get()) m->mainTexture = TruckTature.at(size_t(n - 1));
}

// Switches the label's parent, not the label, so everything under the tag goes with it.
void MenuUI__Managar::showPriceTag(bool on) {
    if (Text* t = Truck_Price.get())
        if (SceneObject* tag = t->object().parent()) tag->setActive(on);
}

// One of the two buttons shows at a time: Done for an owned truck, Purchase for one still for
// sale.
void MenuUI__Managar::showDoneButton(bool owned) {
    DoneButton->setActive(owned);
    Purchase_Button->setActive(!owned);
}

// Runs the command a button carries. Each panel change pairs one setActive(false) with one
// setActive(true); a new command must do the same, or two panels stay up together.
void MenuUI__Managar::Functions_Buttons(std::string value) {
    if (value == "play_button") {
        tap();
        Main_Panel->setActive(false);
        Truck_S_Panel->setActive(true);
        // at() throws when the scene lists fewer than two cameras.
        Scene_Cameras.at(0)->setActive(false);
        Scene_Cameras.at(1)->setActive(true);
    } else if (value == "backfrommodeselection") {
        tap();
        Truck_S_Panel->setActive(true);
        Mode_Panel->setActive(false);
        Ads::destroyBottomLeftBannerIfExists();
    } else if (value == "exit") {
        tap();
        Main_Panel->setActive(false);
        Quit_Panel->setActive(true);
        Ads::showBottomLeftRectangle();
    } else if (value == "backfromlevel") {
        tap();
        Levels_Panel->setActive(false);
        Mode_Panel->setActive(true);
        Ads::showBottomLeftRectangle();
    } else if (value == "rating" || value == "all_games" || value == "privacy_policy") {
        tap();
        // The command string doubles as the lookup key for the page's address.
        std::string address = pages_.address(value);
        if (!address.empty()) Url::open(address); // an unusable page was logged at start
    }
}

// Another string returns before the tap sound and leaves Mode_No and the panels as they were.
void MenuUI__Managar::Modeselection(std::string value) {
    if (value != "ModeOne") return;
    Mode_No = 1;
    tap();
    Levels_Panel->setActive(true);
    Mode_Panel->setActive(false);
    Ads::destroyBottomLeftBannerIfExists();
}

// Compares the string with "Lvl1" to "Lvl10", built in the loop: "Lvl7" sets level_No to 7, while
// "Lvl11" or "Lvl07" matches nothing and changes nothing.
void MenuUI__Managar::Levels_Selection(std::string value) {
    for (int n = 1; n <= kLevels; ++n) {
        if (value != "Lvl" + std::to_string(n)) continue; // whole strings: "Lvl10" is not "Lvl1"
        level_No = n;
        tap();
        Loading_Screen->setActive(true);
        Levels_Panel->setActive(false);
        startRoutine(GM_Laod());
        return;
    }
}

void MenuUI__Managar::ExitSelection(std::string value) {
    if (value == "yes") {
        tap();
        App::quit();
    } else if (value == "no") {
        tap();
        Quit_Panel->setActive(false);
        Main_Panel->setActive(true);
        Ads::destroyBottomLeftBannerIfExists();
    }
}

// Neither command touches BranticTruck_No: the choice is the truck showTruck displayed last, or 1
// from start().
void MenuUI__Managar::Brantic_truckSelection(std::string value) {
    if (value == "select") {
        tap();
        Truck_S_Panel->setActive(false);
        Mode_Panel->setActive(true);
        Ads::showBottomLeftRectangle();
    } else if (value == "backfromtruck") {
        tap();
        Truck_S_Panel->setActive(false);
        Main_Panel->setActive(true);
        Scene_Cameras.at(0)->setActive(true);
        Scene_Cameras.at(1)->setActive(false);
    }
}

void MenuUI__Managar::Truck_1Button() {
    showTruck(1);
}
void MenuUI__Managar::Truck_2Button() {
    showTruck(2);
}
void MenuUI__Managar::Truck_3Button() {
    showTruck(3);
}

// Makes truck n the current one, swaps the models, then sets price and buttons from its offer. n
// must be 1 to 3, because it indexes the local array unchecked.
void MenuUI__Managar::showTruck(int n) {
    BranticTruck_No = n;
    paintTruck(n);
    const Ref<SceneObject>* trucks[kTrucks] = {&BranticTruck1, &BranticTruck2, &BranticTruck3};
    // The first star reaches the Ref, the second its object; n = 2 picks trucks[1], which is
    // BranticTruck2.
    SceneObject& shown = **trucks[n - 1];
    // Placed before it is activated, so a hidden truck appears already on the spawn point.
    shown.setPosition(Truck_Spawn_Position->position());
    shown.setRotation(Truck_Spawn_Position->rotation());
    shown.setActive(true);
    for (int i = 0; i < kTrucks; ++i)
        if (i != n - 1) (*trucks[i])->setActive(false);

    // No offer means free, a stored 1 means bought, and any other stored value leaves the truck
    // for sale: with Truck1 at 0, truck 2 shows "500$" and the Purchase button.
    const Offer* offer = offerFor(n);
    if (!offer) { // truck 1 is always owned
        Truck_Price->text = " FREE ";
        showPriceTag(false);
        showDoneButton(true);
    } else if (Settings::get(*offer->key) == 1) {
        Truck_Price->text = "";
        showPriceTag(false);
        showDoneButton(true);
    } else {
        Truck_Price->text = offer->priceText;
        showPriceTag(true);
        showDoneButton(false);
    }
}

// The button is hidden for owned trucks, so ownership is not checked again here.
void MenuUI__Managar::Purchased_Method() {
    // The truck comes from BranticTruck_No, so the purchase applies to the one displayed last.
    const Offer* offer = offerFor(BranticTruck_No);
    if (!offer) return;
    const int32_t coins = Settings::get(progress::Coin);
    // An equal balance is enough: 500 coins buy truck 2 and leave 0, while 499 bring up the
    // message and store nothing.
    if (coins < offer->price) {
        startRoutine(NotEnoughLoad());
        return;
    }
    // One commit: a kill between two would leave the coins spent and the truck not bought. When
    // it is not saved (logged) the truck stays for sale.
    if (!Settings::setMany({{progress::Coin, coins - offer->price}, {*offer->key, 1}})) return;
    // Reached only after the commit succeeded, so the showroom does not show a truck as owned
    // before it is saved.
    Truck_Price->text = "";
    showPriceTag(false);
    showDoneButton(true);
    startRoutine(successLoad());
}

// Shows the message, suspends for 2 seconds and hides it; control goes back to the engine during
// the wait.
Routine MenuUI__Managar::successLoad() {
    PurchasedMsg->setActive(true);
    co_await WaitSeconds{kMessageSeconds};
    PurchasedMsg->setActive(false);
}

Routine MenuUI__Managar::NotEnoughLoad() {
    No_Money->setActive(true);
    co_await WaitSeconds{kMessageSeconds};
    No_Money->setActive(false);
}

Routine MenuUI__Managar::GM_Laod() {
    // Started, not awaited: the scene load follows the 3-second wait and does not depend on the
    // advert routine finishing.
    startRoutine(Ads::loadingAdvert());
    Ads::showBottomLeftRectangle();
    co_await WaitSeconds{kLoadingSeconds};
    engine().loadScene(kGameplayScene);
}

} // namespace lh
