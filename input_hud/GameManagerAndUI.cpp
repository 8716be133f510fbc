/*
 * Runs the in-game HUD: crosshair, scope, ammunition and health readouts, interaction prompts and
 * touch panels. start() records the crosshair's size, finds a player if none is assigned and sets
 * up the touch area; update() then runs one step per enabled option. The crosshair, weapon and
 * health steps dereference the player and their widgets unchecked: update() tests the player
 * first, but an enabled option needs its widgets set.
 */
#include "input_hud/GameManagerAndUI.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "character/ThirdPersonController.h"
#include "character/Weapon.h"
#include "input_hud/FindActiveObject.h"
#include "input_hud/Touchfield.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace lh {

namespace {

// Only a changed text is written: the window lays a label out again only then, and a text no
// longer than the last reuses the label's buffer.
void write(Text& label, std::string_view text) {
    if (label.text != text) label.text.assign(text);
}

// Skips the call when the object's own flag already matches, since the steps ask for this every
// frame.
void show(SceneObject& o, bool on) {
    if (o.activeSelf() != on) o.setActive(on);
}

} // namespace

void GameManagerAndUI::start() {
    if (Image* c = Crosshair.get()) {
        CrosshairStartSize = c->object().localScale();
        // Only x is tracked, so a crosshair scaled unevenly in the scene turns uniform at the
        // first ControllCrosshair.
        CurrentSize = CrosshairStartSize.x;
    }
    if (!PlayerCharacter) PlayerCharacter = engine().findObjectOfType<ThirdPersonController>();
    invoke("enable_mobile_panels_controll", 0.1f);
    // The camera touch area exists only on a touch device, so a desktop's mouse never lands on it.
    if (SceneObject* touch = findActiveObjectNamed("Touch")) {
        // Only an active "Touch" object is found, so the component is fetched before the next line
        // may switch the object off.
        MobileTouchfield = touch->getComponent<Touchfield>();
        touch->setActive(IsMobile);
    }
}

void GameManagerAndUI::update() {
    const ThirdPersonController* c = PlayerCharacter.get();
    // The HUD of a scene without a player (a vehicle's test yard) shows only the controls.
    if (c && ScaleCrosshairWithPrecision) ControllCrosshair();
    if (c && DisplayWeaponInformation) DisplayWeaponInfo();
    if (c && DisplayHeatlhBar) DisplayHealth();
    if (ControlMobilePanels) MobileUI();
    // Repeated each frame while the player is dead, so an F2 press brings the HUD back only until
    // the next update.
    if (c && c->IsDead && HiddenAllUiWhenDie)
        if (SceneObject* all = All_UI.get()) show(*all, false);
    if (HiddenUIWhenPressF2 && Input::getKeyDown("F2"))
        if (SceneObject* all = All_UI.get()) all->setActive(!all->activeInHierarchy());
    if (ShowInteractText)
        if (Text* t = InteractText.get()) {
            // Starts empty, which clears the label when neither case applies; the vehicle test
            // comes last and wins when both do.
            std::string_view prompt;
            if (c && c->ToPickupWeapon) prompt = "Press [F] to pick up weapon";
            if (c && c->ToEnterVehicle) prompt = "Press [F] to drive the vehicle";
            write(*t, prompt);
        }
}

// Eases the crosshair back towards its start size, then adds the weapon's spread, which becomes
// visible on the next call.
void GameManagerAndUI::ControllCrosshair() {
    Image& crosshair = *Crosshair;
    const ThirdPersonController& c = *PlayerCharacter;
    const float dt = engine().time.deltaTime();
    // Closes 5 * dt of the gap, capped at 1 so a long frame lands on the start size without
    // overshooting. With dt = 0.02, a size of 2 and a start of 1, the result is 1.9.
    CurrentSize += (CrosshairStartSize.x - CurrentSize) * std::min(1.0f, 5 * dt);
    crosshair.object().setLocalScale({CurrentSize, CurrentSize, CurrentSize});
    const Weapon* w = c.WeaponInUse.get();
    // The spread widens it only while time runs: with time stopped nothing eases it back, and
    // each frozen frame would widen it further.
    if (c.IsArmed && w && dt > 0) CurrentSize += w->ShotErrorProbability * 3 * CrosshairSensibility;

    if (Image* scope = Scope.get()) {
        // All conditions must hold, so a weapon in scope mode without a texture leaves the overlay
        // hidden.
        bool through = c.IsArmed && c.IsAiming && w && w->AimMode == WeaponAimMode::Scope &&
                       !w->ScopeTexture.empty();
        if (through && scope->sprite != w->ScopeTexture) scope->sprite = w->ScopeTexture;
        show(scope->object(), through);
    }

    // The driving rule is skipped while aiming; the crosshair then keeps its state unless the
    // death rule hides it.
    if (HiddenWhenDriving && !c.IsAiming)
        show(crosshair.object(), !c.IsDriving);
    else if (HiddenAllUiWhenDie && c.IsDead)
        show(crosshair.object(), false);
}

void GameManagerAndUI::DisplayWeaponInfo() {
    Text& rounds = *BulletsCount;
    Text& name = *WeaponName;
    const ThirdPersonController& c = *PlayerCharacter;
    const Weapon* w = c.WeaponInUse.get();
    if (!w) {
        // Empties both labels, so the last weapon's name and count do not linger.
        write(rounds, {});
        write(name, {});
        return;
    }
    // One count above zero is enough: BulletsAmounts 0 with TotalBullets 30 reads "0/30" in white,
    // and "No ammo" needs both used up.
    if (w->TotalBullets > 0 || w->BulletsAmounts > 0) {
        char buf[32];
        // The first number gets at most 12 of the 32 characters, which leaves room for the slash
        // and the second.
        char* end = std::to_chars(buf, buf + 12, w->BulletsAmounts).ptr;
        *end++ = '/';
        end = std::to_chars(end, buf + sizeof buf, w->TotalBullets).ptr;
        write(rounds, std::string_view(buf, size_t(end - buf)));
        rounds.color = {1, 1, 1, 1};
    } else {
        write(rounds, "No ammo");
        rounds.color = {1, 0, 0, 1};
    }
    write(name, w->WeaponName);
}

void GameManagerAndUI::DisplayHealth() {
    Image& bar = *HealthBar;
    const ThirdPersonController& c = *PlayerCharacter;
    // Health counts to 100, the fill to 1. The gap closes by 10 * dt, capped at 1: with Health 50,
    // a full bar and dt = 0.02, the fill goes from 1 to 0.9.
    bar.fillAmount +=
        (c.Health / 100 - bar.fillAmount) * std::min(1.0f, 10 * engine().time.deltaTime());
}

void GameManagerAndUI::MobileUI() {
    if (!IsMobile) {
        // Hides the whole mobile panel and leaves the two button panels as they are.
        if (SceneObject* p = MobileUIPanel.get()) show(*p, false);
        return;
    }
    const ThirdPersonController* c = PlayerCharacter.get();
    // No player counts as not driving, so such a scene gets MobileButtonsPanel.
    bool driving = c && c->IsDriving;
    if (SceneObject* p = MobileButtonsPanel.get()) show(*p, !driving);
    if (SceneObject* p = MobileButtonsDrivingPanel.get()) show(*p, driving);
}

void GameManagerAndUI::reflect(TypeBuilder<GameManagerAndUI>& b) {
    using G = GameManagerAndUI;
    // The fields marked state() include values start() and the crosshair step compute, such as
    // CrosshairStartSize and CurrentSize.
    b.field<&G::PlayerCharacter>()
        .field<&G::IsMobile>()
        .field<&G::HiddenAllUiWhenDie>()
        .field<&G::HiddenUIWhenPressF2>()
        .field<&G::All_UI>()
        .field<&G::MobileUIPanel>()
        .field<&G::MobileButtonsPanel>()
        .field<&G::MobileButtonsDrivingPanel>()
        .field<&G::ShowInteractText>()
        .field<&G::InteractText>()
        .field<&G::MobileTouchfield>()
        .state()
        .field<&G::ControlMobilePanels>()
        .state()
        .field<&G::ScaleCrosshairWithPrecision>()
        .field<&G::HiddenWhenDriving>()
        .field<&G::Crosshair>()
        .field<&G::CrosshairSensibility>()
        .field<&G::CrosshairStartSize>()
        .state()
        .field<&G::CurrentSize>()
        .state()
        .field<&G::Scope>()
        .field<&G::DisplayWeaponInformation>()
        .field<&G::WeaponName>()
        .field<&G::BulletsCount>()
        .field<&G::DisplayHeatlhBar>()
        .field<&G::HealthBar>();
    b.op<&G::ControllCrosshair>()
        .op<&G::DisplayWeaponInfo>()
        .op<&G::DisplayHealth>()
        .op<&G::MobileUI>()
        .op<&G::enable_mobile_panels_controll>();
}

} // namespace lh
