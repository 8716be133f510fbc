// The character's combat: the inventory and its switch order, pick-up, aiming, firing and
// reloading, the weapon pivot and hand targets, recoil and the punches.

#include <cmath>

#include "camera/CamPivotController.h"
#include "character/ThirdPersonController.h"
#include "character/Weapon.h"
#include "character/WeaponAimRotationCenter.h"
#include "input_hud/TovInput.h"
#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"

namespace lh {

namespace {

using Buttons = TovInput::Buttons;

// The pick-up ray already filters by WeaponLayer, but a hit counts only on this layer.
// startWeapons moves the held weapons to layer 0, so the ray cannot offer them.
constexpr int kPickupLayer = 14;      // weapons lying in the world
constexpr float kSemiAutoTap = 0.12f; // s, a new press fires this long after a shot
// SwitchWeapons drops WeightIK to 0.4, so a freshly drawn weapon waits until the blend passes this
// value. At 60 frames a second that takes 8 steps: 1 - 0.6 * (11/12)^8 = 0.701.
constexpr float kReady = 0.7f;        // hand weight above which the weapon may fire
constexpr float kPunchReach = 0.95f;  // m
// With a reach of 0.95 m this leaves 0.45 m in front of the bone, and a surface the arm has
// already sunk into can still be hit.
constexpr float kPunchBack = 0.5f;    // m, the punch ray starts behind the fist
constexpr float kAttackLength = 0.7f; // s
constexpr float kSwitchDip = 30;      // deg
constexpr float kWheelStep = 0.05f;

float frameTime() {
    return engine().time.deltaTime();
}

} // namespace

void ThirdPersonController::startWeapons() {
    if (PivotWeapons) WeaponPositions = PivotWeapons->getComponent<WeaponAimRotationCenter>();
    for (const Ref<Weapon>& w : Weapons) {
        Weapon* weapon = w.get();
        if (!weapon) continue;
        SceneObject& o = weapon->object();
        o.layer = 0;
        if (Collider* c = o.getComponent<Collider>()) c->setEnabled(false);
        o.setActive(false);
    }
}

void ThirdPersonController::punchInput() {
    if (EnabledPunchAttacks && TovInput::GetButtonDown(Buttons::ShotButton) && !IsRolling &&
        !IsDriving && !IsArmed && !WeaponInUse)
        PunchAttack();
    if (IsAttacking) {
        currenttimetodisable_isattacking += frameTime();
        if (currenttimetodisable_isattacking >= kAttackLength) {
            currenttimetodisable_isattacking = 0;
            IsAttacking = false;
        }
    }
}

void ThirdPersonController::armedInput() {
    Weapon* w = WeaponInUse.get();
    if (!IsArmed || !w) return;
    if (TovInput::GetButtonDown(Buttons::AmingButton)) IsAiming = !IsAiming;
    CanShoot = w->CanShoot;

    const bool held = TovInput::GetButton(Buttons::ShotButton);
    const bool pressed = TovInput::GetButtonDown(Buttons::ShotButton);
    const bool ready = !IsRolling && !IsDriving && WeightIK > kReady;
    // Shot() clears the weapon's CanShoot and zeroes CurrentFireRateToShoot, so the semi-automatic
    // test below cannot fire a second round in the same frame.
    if (held && ready && CanShoot) PullWeaponTrigger();
    // A semi-automatic answers a new press sooner than its full cooldown.
    if (w->FireMode == WeaponFireMode::SemiAuto && pressed && ready && w->BulletsAmounts >= 1 &&
        w->IsShooted && w->CurrentFireRateToShoot > kSemiAutoTap)
        w->Shot();

    if (IsRolling || IsDead || IsDriving || IsReloading || w->AimMode == WeaponAimMode::None)
        IsAiming = false;

    // This starts the animation; the ammunition moves when reload() is called. Until then
    // IsReloading blocks a second trigger and any weapon switch.
    if (TovInput::GetButtonDown(Buttons::ReloadButton) &&
        w->BulletsAmounts < w->BulletsPerMagazine && w->TotalBullets >= 1 && !IsReloading) {
        anim->setTrigger("reload");
        IsReloading = true;
    }
    if (held && w->BulletsAmounts == 0 && w->TotalBullets >= 1 && !IsReloading) {
        anim->setTrigger("reload");
        IsReloading = true;
    }
}

void ThirdPersonController::switchInput() {
    const float wheel = Input::getAxis("Mouse ScrollWheel");
    const int count = int(Weapons.size());
    // The wheel asks for no step beyond the last index or below -1, while the buttons may. With
    // three weapons the wheel halts at index 2, and the next-weapon button goes from 2 to 3, which
    // SwitchWeapons turns into -1.
    if (wheel >= kWheelStep && WeaponID < count - 1) {
        SwitchWeapons(SwitchDirection::Forward);
        InverseKinematics = true;
    }
    if (wheel <= -kWheelStep && WeaponID >= 0) SwitchWeapons(SwitchDirection::Backward);
    if (TovInput::GetButtonDown(Buttons::NextWeaponButton)) SwitchWeapons(SwitchDirection::Forward);
    if (TovInput::GetButtonDown(Buttons::PreviousWeaponButton))
        SwitchWeapons(SwitchDirection::Backward);
}

// Moves WeaponID one step and shows the weapon found there, calling itself again when that one is
// locked. With weapon 1 of 0 to 2 locked, Forward from 0 goes to 1, recurses to 2 and shows it;
// the outer loop then reaches index 2 and sets WeaponInUse once more. -1 means unarmed, and
// stepping past either end lands there.
void ThirdPersonController::SwitchWeapons(SwitchDirection Direction) {
    IsAiming = false;
    if (IsReloading) return;
    // WeaponIKControl turns the pivot back towards the camera over the next frames, so the new
    // weapon swings into place.
    if (PivotWeapons) {
        SceneObject& p = *PivotWeapons;
        p.setLocalEulerAngles({p.localEulerAngles().x + kSwitchDip, 0, 0});
    }
    WeightIK = 0.4f;
    const int count = int(Weapons.size());
    // Each index is tested against the selection as it stands then: after the recursion skips a
    // locked weapon, the loop goes on against the new selection.
    auto visit = [&](int i) {
        Weapon& w = *Weapons[size_t(i)];
        if (i != WeaponID) {
            w.object().setActive(false);
            return;
        }
        if (w.Unlocked) {
            w.object().setActive(true);
            WeaponInUse = &w;
        } else if (Direction == SwitchDirection::Backward) {
            WeaponInUse = {};
            SwitchWeapons(SwitchDirection::Backward);
        } else {
            // The reference is cleared after the recursion because the outer loop still sets it if
            // the new selection lies at a later index. If no unlocked weapon follows, it stays
            // empty.
            SwitchWeapons(SwitchDirection::Forward);
            WeaponInUse = {};
        }
    };
    if (Direction == SwitchDirection::Backward) {
        WeaponID -= 1;
        for (int i = count - 1; i >= 0; --i)
            visit(i);
    } else {
        WeaponID += 1;
        for (int i = 0; i < count; ++i)
            visit(i);
    }
    if (IsArmed) {
        IsAttacking = false;
        currenttimetodisable_isattacking = 0;
    }
    // Stepping back from unarmed gives -2, which goes through count to -1 and so stays unarmed.
    if (WeaponID == -2) WeaponID = count;
    if (WeaponID == count) {
        WeaponID = -1;
        WeaponInUse = {};
        IsArmed = false;
    }
    if (WeaponID == -1) {
        WeaponInUse = {};
        InverseKinematics = false;
    } else {
        InverseKinematics = true;
    }
}

void ThirdPersonController::_NextWeapon() {
    SwitchWeapons(SwitchDirection::Forward);
}
void ThirdPersonController::_PreviousWeapon() {
    SwitchWeapons(SwitchDirection::Backward);
}

// Reuses the Forward step: slot 2 sets WeaponID to 1 and the step arrives at 2. Locked slots are
// refused first, since Forward would run on past them.
void ThirdPersonController::SelectWeapon(int slot) {
    if (slot < 0 || size_t(slot) >= Weapons.size() || slot == WeaponID) return;
    const Weapon* w = Weapons[size_t(slot)].get();
    if (!w || !w->Unlocked) return;
    // This must be tested before WeaponID changes: SwitchWeapons returns early during a reload and
    // would leave WeaponID at slot - 1 with the old weapon in hand.
    if (IsReloading) {
        IsAiming = false; // as any switch request during a reload
        return;
    }
    WeaponID = slot - 1;
    SwitchWeapons(SwitchDirection::Forward);
}

void ThirdPersonController::WeaponControl() {
    Weapon* w = WeaponInUse.get();
    if (IsArmed && w && w->BulletsAmounts == 0) CanShoot = false;
    IsArmed = WeaponID != -1;
    WeaponID = clamp(WeaponID, -1, int(Weapons.size()));
}

void ThirdPersonController::PickUpWeapons() {
    SceneObject& cam = MyCamera->object();
    RaycastHit hit;
    // The reach grows with the camera distance: at 3 m the ray is 4 m long.
    if (!Physics::raycast(cam.position(), cam.forward(), MyPivotCamera->Distance + 1,
                          WeaponLayer.bits, hit) ||
        hit.object()->layer != kPickupLayer) {
        ToPickupWeapon = false;
        return;
    }
    ToPickupWeapon = true;
    if (!TovInput::GetButtonDown(Buttons::PickupButton)) return;
    SceneObject& picked = *hit.object();
    Weapon& w = picked.require<Weapon>();
    const int n = w.WeaponSwitchID;
    if (Weapons.empty() || n < 0 || size_t(n) >= Weapons.size()) {
        Log::info("The Third Person Controller does not yet have any weapons registered to the "
                  "ID:" +
                  std::to_string(n) +
                  " don't you forget to link any existing weapons within the hand of the third "
                  "person controller with this ID?");
        return;
    }
    // The character's own copy is unlocked and gains the rounds in the found weapon's magazine;
    // the found TotalBullets is not carried over. Finding the same weapon again just adds
    // ammunition. The selection stays as it is.
    Weapon& h = *Weapons[size_t(n)];
    if (!h.Unlocked) h.Unlocked = true;
    h.TotalBullets += w.BulletsAmounts;
    engine().destroy(picked);
}

SceneObject& ThirdPersonController::handPosition(const Weapon& w) const {
    return *WeaponPositions->WeaponPositionTransform.at(size_t(w.WeaponPositionID));
}

void ThirdPersonController::WeaponIKControl() {
    const float dt = frameTime();
    if (IsArmed && !IsRolling && PivotWeapons) {
        SceneObject& p = *PivotWeapons;
        // The pivot moves before the hand target is read, so a target hanging from it is up to
        // date. Yaw is first set to the body's, then the rotation goes part of the way to the
        // camera's, a quarter at 60 frames a second.
        p.setPosition(HumanoidSpine->position());
        const Vec3 pe = p.eulerAngles();
        p.setEulerAngles({pe.x, object().eulerAngles().y, pe.z});
        p.setRotation(lerp(p.rotation(), MyCamera->object().rotation(), 15 * dt));
    }
    if (Weapon* w = WeaponInUse.get()) {
        SceneObject& hand = handPosition(*w);
        IKPositionRightHand->setPosition(hand.position());
        IKPositionRightHand->setRotation(hand.rotation());
        if (SceneObject* left = w->IK_Position_LeftHand.get()) {
            IKPositionLeftHand->setPosition(left->position());
            IKPositionLeftHand->setRotation(left->rotation());
        }
    }
    WeightIK = lerp(WeightIK, InverseKinematics ? 1.0f : 0.0f, (InverseKinematics ? 5 : 3) * dt);
}

void ThirdPersonController::PunchAttack() {
    if (WeaponInUse || !IsGrounded || IsArmed) return;
    currenttimetodisable_isattacking = 0;
    IsAttacking = true;
    anim->setTrigger("punch");
    IsCrouched = false;
}

void ThirdPersonController::PullWeaponTrigger() {
    Weapon* w = WeaponInUse.get();
    if (!w) return;
    if (w->CanShoot) {
        w->Shot();
        w->IsShooted = true;
    }
    // IsShooted stays set until the weapon's cooldown ends, so the bolt is pulled after the shot
    // just fired.
    if (w->FireMode == WeaponFireMode::BoltAction && w->IsShooted) anim->setTrigger("pullbolt");
}

void ThirdPersonController::WeaponRecoil() {
    if (Weapon* w = WeaponInUse.get()) w->KickHandPosition(-20 * w->RecoilForce);
}

// A second call does nothing, so one reload cannot draw on the reserve twice. WeaponInUse is used
// without a test because armedInput sets IsReloading with a weapon in hand and SwitchWeapons
// refuses to change it meanwhile.
void ThirdPersonController::reload() {
    if (!IsReloading) return;
    WeaponInUse->Reload();
    IsReloading = false;
}

// Shot() ejects a casing itself for Auto and SemiAuto but not for BoltAction and Shotgun, which
// depend on a separate call such as this.
void ThirdPersonController::bulletcasing() {
    Weapon* w = WeaponInUse.get();
    if (w && !w->BulletCasingPrefab.empty()) w->EmitBulletCasing();
}

void ThirdPersonController::punchImpact(const char* message, float lunge, HumanBone bone,
                                        float shake) {
    IsAttacking = true;
    currenttimetodisable_isattacking = 0;
    Log::info(message);
    SceneObject& me = object();
    const Vec3 ahead = me.forward();
    // Replaces the whole velocity, vertical part included, whether or not the punch lands; the
    // particle and the shake need a hit.
    rb->setVelocity(ahead * lunge);
    SceneObject* fist = anim->getBoneTransform(bone);
    if (!fist) return;
    RaycastHit hit;
    if (!Physics::raycast(fist->position() - ahead * kPunchBack, ahead, kPunchReach,
                          WhatIsGround.bits, hit))
        return;
    if (SceneObject* fx = engine().instantiate(PunchCollisionParticle, hit.point, fist->rotation()))
        engine().destroy(*fx, 1);
    if (MyPivotCamera) MyPivotCamera->Shake(shake);
}

void ThirdPersonController::uppunch() {
    punchImpact("Attacked with a punch up", 4, HumanBone::LeftLowerArm, 4);
}
void ThirdPersonController::Rpunch() {
    punchImpact("Attacked with a right punch", 3, HumanBone::RightLowerArm, 3);
}
void ThirdPersonController::Lpunch() {
    punchImpact("Attacked with a left punch", 2, HumanBone::LeftLowerArm, 2);
}

} // namespace lh
