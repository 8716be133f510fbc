"""The humanoid's clips: (name, motion, length, loop, root curve, events)."""

import copy
import math

import rig
from motion import (Body, Gait, above_ground, arms, keyed, merge, planted, spine, stand_feet)

WALK_SPEED = 1.5  # m/s: speed factor 0.5 of the character's 3 units/s
RUN_SPEED = 4.5  # speed factor 1.5
ARMED_RUN_SPEED = 3.0  # speed factor 1 when armed


class Clip:
    def __init__(self, name, motion, length, loop, root=None, events=(), bones=None):
        self.name = name
        self.motion = motion
        self.length = length
        self.loop = loop
        self.root = root  # {"position": [(t, (x, y, z))], "rotation": [(t, yaw)]}
        self.events = list(events)  # (time, function)
        self.bones = bones  # the bones it writes; None: all


def straight(speed_xz, length):
    return {"position": [(0.0, (0.0, 0.0, 0.0)),
                         (length, (speed_xz[0] * length, 0.0, speed_xz[1] * length))]}


STAND_UPPER = merge(spine(2.0), arms())
STAND = Body((0.0, -0.015, 0.0), (0.0, 0.0, 0.0), STAND_UPPER, stand_feet())

# The rifle held across the chest; hand IK brings the hands onto the weapon itself.
ARMED_ARMS = arms(l_up=(-50, 0, 12), l_low=(-55, 0, 0), l_hand=(0, 0, 10),
                  r_up=(-20, 0, 16), r_low=(-95, 0, 0), r_hand=(0, 0, -10))


def armed_upper(lean=3.0):
    return merge(spine(lean, twist=12.0, head=(-lean * 0.6, -12.0, 0.0)), ARMED_ARMS)


# --- standing and locomotion ---


def idle(t, period=4.0):
    w = 2 * math.pi * t / period
    breathe = math.sin(2 * w)
    sway = math.sin(w)
    up = merge(spine(2.0 + 0.8 * breathe, head=(-1.2, 4.0 * math.sin(w + 1.0), 0.0)),
               arms(l_up=(1.0 * breathe, 0, -5 - 0.6 * breathe), l_low=(-10 - 1.5 * breathe, 0, 0),
                    r_up=(1.0 * breathe, 0, 5 + 0.6 * breathe), r_low=(-10 - 1.5 * breathe, 0, 0)))
    return Body((0.012 * sway, -0.015 - 0.004 * breathe, 0.0), (0.0, 1.5 * sway, 1.2 * sway), up,
                stand_feet())


WALK = Gait(period=1.04, velocity=(0.0, WALK_SPEED), duty=0.62, lift=0.09, hips_y=-0.06, bob=0.02,
            sway=0.018, yaw=4.0, lean=4.0, hips_pitch=2.0, heel=15.0, toe=46.0, heel_phase=0.07,
            toe_phase=0.22, spread=0.095, stance_z=-0.09, arm_swing=16.0, elbow=12.0,
            elbow_swing=14.0)

RUN = Gait(period=0.70, velocity=(0.0, RUN_SPEED), duty=0.30, lift=0.26, hips_y=-0.09, bob=-0.025,
           sway=0.01, yaw=7.0, lean=12.0, hips_pitch=5.0, heel=4.0, toe=40.0, heel_phase=0.03,
           toe_phase=0.13, spread=0.07, stance_z=-0.1, arm_swing=38.0, elbow=82.0,
           elbow_swing=18.0)

CROUCH_ARMS = arms(l_up=(-25, 0, -10), l_low=(-45, 0, 0), r_up=(-25, 0, 10), r_low=(-45, 0, 0))


def crouch_idle(t, period=0.9):
    w = 2 * math.pi * t / period
    b = math.sin(w)
    up = merge(spine(16.0 + 0.4 * b, head=(-22.0, 0.0, 0.0)), CROUCH_ARMS)
    feet = {"Left": planted(-0.15, 0.06), "Right": planted(0.15, -0.10)}
    return Body((0.0, -0.42 + 0.002 * b, -0.07), (24.0, 0.0, 0.0), up, feet)


CROUCH_WALK = Gait(period=0.9, velocity=(0.0, WALK_SPEED), duty=0.6, lift=0.10, hips_y=-0.34,
                   bob=0.01, sway=0.015, yaw=5.0, lean=16.0, hips_pitch=22.0, heel=8.0, toe=25.0,
                   heel_phase=0.06, toe_phase=0.18, spread=0.14, stance_z=0.04,
                   arms_fn=lambda c: CROUCH_ARMS)


def armed_gait(period, velocity, duty, lift, **kw):
    params = dict(hips_y=-0.05, bob=0.01, sway=0.015, yaw=2.0, lean=4.0, hips_pitch=2.0,
                  spread=0.11, arms_fn=lambda c: ARMED_ARMS,
                  upper_fn=lambda c: {k: v for k, v in armed_upper().items() if k != "Spine"})
    params.update(kw)
    return Gait(period=period, velocity=velocity, duty=duty, lift=lift, **params)


ARMED_WALK = armed_gait(1.04, (0.0, WALK_SPEED), 0.62, 0.09, hips_y=-0.07, heel=12.0, toe=46.0,
                        heel_phase=0.07, toe_phase=0.22, stance_z=-0.09)
ARMED_WALK_BACK = armed_gait(0.8, (0.0, -WALK_SPEED), 0.5, 0.08, hips_y=-0.07, stance_z=0.02)
ARMED_WALK_LEFT = armed_gait(0.72, (-WALK_SPEED, 0.0), 0.45, 0.08, spread=0.16, yaw=0.0)
ARMED_WALK_RIGHT = armed_gait(0.72, (WALK_SPEED, 0.0), 0.45, 0.08, spread=0.16, yaw=0.0)
ARMED_RUN = armed_gait(0.74, (0.0, ARMED_RUN_SPEED), 0.36, 0.2, hips_y=-0.07, bob=-0.02, lean=9.0,
                       hips_pitch=4.0, heel=4.0, toe=36.0, heel_phase=0.03, toe_phase=0.14,
                       spread=0.08, stance_z=-0.08)


def armed_idle(t, period=1.04):
    b = math.sin(2 * math.pi * t / period)
    up = armed_upper(3.0 + 0.4 * b)
    feet = {"Left": planted(-0.12, 0.10), "Right": planted(0.13, -0.10)}
    return Body((0.0, -0.03 + 0.0015 * b, 0.0), (0.0, 8.0, 0.0), up, feet)


# --- airborne ---


def legs(l_thigh, l_shin, l_foot, r_thigh, r_shin, r_foot):
    return {
        "LeftUpperLeg": (l_thigh, 0, -3), "LeftLowerLeg": (l_shin, 0, 0), "LeftFoot": (l_foot, 0, 0),
        "RightUpperLeg": (r_thigh, 0, 3), "RightLowerLeg": (r_shin, 0, 0),
        "RightFoot": (r_foot, 0, 0),
    }


JUMP = keyed([
    (0.0, Body((0.0, -0.02, 0.0), (0, 0, 0),
               merge(spine(6.0), arms(l_up=(-110, 0, -12), l_low=(-20, 0, 0), r_up=(-110, 0, 12),
                                      r_low=(-20, 0, 0))),
               legs=legs(-6, 8, 25, -2, 6, 25))),
    (0.22, Body((0.0, 0.04, 0.0), (0, 0, 0),
                merge(spine(10.0), arms(l_up=(-70, 0, -25), l_low=(-45, 0, 0), r_up=(-70, 0, 25),
                                        r_low=(-45, 0, 0))),
                legs=legs(-62, 85, 10, -48, 95, 15))),
    (0.5, Body((0.0, 0.0, 0.0), (0, 0, 0),
               merge(spine(6.0), arms(l_up=(-30, 0, -55), l_low=(-30, 0, 0), r_up=(-30, 0, 55),
                                      r_low=(-30, 0, 0))),
               legs=legs(-38, 55, 5, -25, 45, 8))),
])


def fall(t, period=1.0):
    s = math.sin(2 * math.pi * t / period)
    c = math.cos(2 * math.pi * t / period)
    up = merge(spine(5.0 + 2 * s),
               arms(l_up=(-30 + 6 * s, 0, -60 - 8 * c), l_low=(-30, 0, 0), r_up=(-30 - 6 * s, 0, 60 + 8 * c),
                    r_low=(-30, 0, 0)))
    return Body((0.0, 0.0, 0.0), (0, 0, 0), up,
                legs=legs(-38 + 8 * s, 55 + 6 * s, 5, -25 - 8 * s, 45 - 6 * s, 8))


LAND = keyed([
    (0.0, Body((0.0, -0.10, 0.0), (5, 0, 0),
               merge(spine(8.0), arms(l_up=(-30, 0, -50), l_low=(-30, 0, 0), r_up=(-30, 0, 50),
                                      r_low=(-30, 0, 0))), stand_feet(0.13))),
    (0.12, Body((0.0, -0.32, -0.04), (18, 0, 0),
                merge(spine(16.0, head=(-24, 0, 0)), arms(l_up=(-30, 0, -25), l_low=(-40, 0, 0),
                                                          r_up=(-30, 0, 25), r_low=(-40, 0, 0))),
                stand_feet(0.13))),
    (0.5, STAND.copy(feet=stand_feet(0.12))),
])


# --- roll ---


def roll_hips(pitch_deg):
    """Hips position of a tucked body of radius 0.32 rolling on the ground (in place)."""
    q = rig.qeuler((pitch_deg, 0.0, 0.0))
    centre = (0.0, 0.34, 0.0)
    p = rig.add(centre, rig.qrot(q, (0.0, -0.06, -0.16)))
    return (p[0], p[1] - rig.OFFSET["Hips"][1], p[2])


TUCK_UPPER = merge(spine(40.0, head=(30.0, 0, 0)),
                   arms(l_up=(-75, 0, -8), l_low=(-70, 0, 0), r_up=(-75, 0, 8), r_low=(-70, 0, 0)))
TUCK_LEGS = legs(-125, 140, 20, -120, 140, 20)


def roll(t):
    if t < 0.18:
        return ROLL_IN(t)
    if t < 0.68:
        u = (t - 0.18) / 0.5
        pitch = 70.0 + 340.0 * u
        return Body(roll_hips(pitch), (pitch, 0, 0), TUCK_UPPER, legs=TUCK_LEGS)
    return ROLL_OUT(t)


ROLL_IN = keyed([
    (0.0, STAND.copy(hips_pos=(0.0, -0.15, 0.0), hips_rot=(15, 0, 0),
                     upper=merge(spine(20.0), arms(l_up=(-50, 0, -10), l_low=(-20, 0, 0),
                                                   r_up=(-50, 0, 10), r_low=(-20, 0, 0))))),
    (0.18, Body(roll_hips(70.0), (70, 0, 0), TUCK_UPPER, legs=TUCK_LEGS)),
])
ROLL_OUT = keyed([
    (0.68, Body(roll_hips(410.0), (410, 0, 0), TUCK_UPPER, legs=TUCK_LEGS)),
    (0.82, Body((0.0, -0.45, -0.05), (390, 0, 0),
                merge(spine(30.0, head=(-20, 0, 0)), CROUCH_ARMS),
                {"Left": planted(-0.13, 0.12), "Right": planted(0.13, -0.05)})),
    (1.0, STAND.copy(hips_rot=(360, 0, 0))),
])


# --- punches: guard, strike, back to the stance ---

STAGGER = {"Left": planted(-0.12, 0.12), "Right": planted(0.13, -0.13)}
GUARD_ARMS = arms(l_up=(-45, 0, 12), l_low=(-105, 0, 0), r_up=(-40, 0, -12), r_low=(-115, 0, 0))
GUARD = Body((0.0, -0.06, 0.0), (0.0, 10.0, 0.0), merge(spine(8.0, twist=8.0), GUARD_ARMS), STAGGER)


def guard(**upper_changes):
    b = GUARD.copy(upper=merge(GUARD.upper, upper_changes))
    return b


PUNCH_LEFT = keyed([
    (0.0, STAND),
    (0.1, GUARD),
    (0.2, GUARD.copy(hips_rot=(0.0, 16.0, 0.0),
                     upper=merge(spine(10.0, twist=18.0), GUARD_ARMS,
                                 {"LeftUpperArm": (-85, 0, 8), "LeftLowerArm": (-6, 0, 0)}))),
    (0.34, GUARD),
    (0.6, STAND),
])

PUNCH_RIGHT = keyed([
    (0.0, STAND),
    (0.12, GUARD),
    (0.25, GUARD.copy(hips_pos=(0.0, -0.07, 0.03), hips_rot=(0.0, -14.0, 0.0),
                      upper=merge(spine(12.0, twist=-34.0), GUARD_ARMS,
                                  {"RightUpperArm": (-86, 0, -10), "RightLowerArm": (-5, 0, 0)}),
                      feet={"Left": STAGGER["Left"], "Right": planted(0.13, -0.13, 10.0, -10.0)})),
    (0.42, GUARD),
    (0.7, STAND),
])

PUNCH_UP = keyed([
    (0.0, STAND),
    (0.12, GUARD),
    (0.22, GUARD.copy(hips_pos=(0.0, -0.14, 0.0), hips_rot=(8.0, 4.0, 0.0),
                      upper=merge(spine(14.0, twist=-6.0), GUARD_ARMS,
                                  {"LeftUpperArm": (-25, 0, 10), "LeftLowerArm": (-80, 0, 0)}))),
    (0.32, GUARD.copy(hips_pos=(0.0, -0.02, 0.02), hips_rot=(-4.0, 18.0, 0.0),
                      upper=merge(spine(-8.0, twist=22.0), GUARD_ARMS,
                                  {"LeftUpperArm": (-78, 0, 14), "LeftLowerArm": (-95, 0, 0)}))),
    (0.5, GUARD),
    (0.8, STAND),
])


# --- death and getting up ---

LYING_BACK = Body((0.0, -0.89, -0.45), (-90, 0, 0),
                  merge(spine(-2.0, head=(-4, 25, 0)),
                        arms(l_up=(-10, 0, -65), l_low=(-15, 0, 0), r_up=(-20, 0, 50),
                             r_low=(-25, 0, 0))),
                  legs=legs(2, 8, 60, -6, 14, 55))

DEATH = keyed([
    (0.0, STAND),
    (0.25, Body((0.0, -0.16, -0.04), (-6, 0, 0),
                merge(spine(-12.0, head=(-25, 10, 0)),
                      arms(l_up=(-40, 0, -35), l_low=(-30, 0, 0), r_up=(-30, 0, 40),
                           r_low=(-30, 0, 0))),
                stand_feet(0.12, 0.02, -0.04))),
    (0.6, Body((0.0, -0.62, -0.28), (-35, 0, 0),
               merge(spine(-10.0, head=(-20, 15, 0)),
                     arms(l_up=(-60, 0, -45), l_low=(-25, 0, 0), r_up=(-50, 0, 45),
                          r_low=(-25, 0, 0))),
               legs=legs(-70, 80, 10, -60, 75, 10))),
    (1.0, LYING_BACK.copy(hips_pos=(0.0, -0.86, -0.45))),
    (1.6, LYING_BACK),
])

SIT_LEGS = legs(-80, 75, -15, -80, 75, -15)


def sit_driving(t, period=2.0):
    """Seated with the pelvis on the character's origin: a vehicle's seat marker is where the
    driver sits, and the feet reach down and forward to the pedals."""
    b = math.sin(2 * math.pi * t / period)
    up = merge(spine(12.0 + 0.6 * b, head=(-6.0, 0, 0)),
               arms(l_up=(-55, 0, -10), l_low=(-35, 0, 0), r_up=(-55, 0, 10), r_low=(-35, 0, 0)))
    return Body((0.0, SEAT_HIPS - rig.OFFSET["Hips"][1], 0.0), (-4.0, 0.0, 0.0), up,
                legs=SIT_LEGS)


SEAT_HIPS = 0.12  # the hips above the seat: half the pelvis and a little cushion


GET_UP_FROM_BACK = keyed([
    (0.0, LYING_BACK),
    (0.5, Body((0.0, -0.87, -0.35), (-12, 0, 0),
               merge(spine(30.0, head=(-10, 0, 0)),
                     arms(l_up=(35, 0, -25), l_low=(-10, 0, 0), r_up=(35, 0, 25),
                          r_low=(-10, 0, 0))),
               legs=legs(-78, 10, 10, -78, 20, 10))),
    (1.0, Body((0.0, -0.85, -0.25), (5, 0, 0),
               merge(spine(40.0, head=(-20, 0, 0)),
                     arms(l_up=(20, 0, -20), l_low=(-10, 0, 0), r_up=(-40, 0, 10),
                          r_low=(-20, 0, 0))),
               legs=legs(-125, 135, 15, -110, 120, 15))),
    (1.5, Body((0.0, -0.52, -0.08), (38, 0, 0),
               merge(spine(28.0, head=(-35, 0, 0)), CROUCH_ARMS),
               {"Left": planted(-0.14, 0.05), "Right": planted(0.14, -0.05)})),
    (2.4, STAND),
])

LYING_BELLY = Body((0.0, -0.88, -0.2), (88, 0, 0),
                   merge(spine(2.0, head=(-30, 20, 0)),
                         arms(l_up=(-85, 0, -30), l_low=(-70, 0, 0), r_up=(-85, 0, 30),
                              r_low=(-70, 0, 0))),
                   legs=legs(4, 6, 40, 2, 10, 45))

GET_UP_FROM_BELLY = keyed([
    (0.0, LYING_BELLY),
    (0.5, Body((0.0, -0.66, -0.25), (70, 0, 0),
               merge(spine(-10.0, head=(-40, 0, 0)),
                     arms(l_up=(-75, 0, -12), l_low=(-10, 0, 0), r_up=(-75, 0, 12),
                          r_low=(-10, 0, 0))),
               legs=legs(-15, 40, 30, -10, 35, 30))),
    (1.0, Body((0.0, -0.62, -0.28), (45, 0, 0),
               merge(spine(20.0, head=(-40, 0, 0)),
                     arms(l_up=(-50, 0, -10), l_low=(-10, 0, 0), r_up=(-50, 0, 10),
                          r_low=(-10, 0, 0))),
               legs=legs(-55, 120, 40, -45, 115, 40))),
    (1.5, Body((0.0, -0.50, -0.06), (38, 0, 0),
               merge(spine(28.0, head=(-35, 0, 0)), CROUCH_ARMS),
               {"Left": planted(-0.14, 0.05), "Right": planted(0.14, -0.05)})),
    (2.4, STAND),
])


# --- armed upper body actions ---

UPPER_BONES = ["Spine", "Chest", "UpperChest", "Neck", "Head", "LeftShoulder", "RightShoulder",
               "LeftUpperArm", "RightUpperArm", "LeftLowerArm", "RightLowerArm", "LeftHand",
               "RightHand"]


def armed_with(**changes):
    return Body((0.0, -0.03, 0.0), (0.0, 8.0, 0.0), merge(armed_upper(), changes),
                {"Left": planted(-0.12, 0.10), "Right": planted(0.13, -0.10)})


RELOAD = keyed([
    (0.0, armed_with()),
    (0.25, armed_with(LeftUpperArm=(10, 0, -10), LeftLowerArm=(-40, 0, 0), LeftHand=(0, 0, 0))),
    (0.6, armed_with(LeftUpperArm=(18, 0, -14), LeftLowerArm=(-65, 0, 0), LeftHand=(20, 0, 0))),
    (1.0, armed_with(LeftUpperArm=(-30, 0, 4), LeftLowerArm=(-70, 0, 0))),
    (1.3, armed_with(LeftUpperArm=(-48, 0, 10), LeftLowerArm=(-60, 0, 0))),
    (1.8, armed_with()),
])

PULL_BOLT = keyed([
    (0.0, armed_with()),
    (0.06, armed_with(UpperChest=(-6, 4, 0), RightUpperArm=(-12, 0, 28))),
    (0.3, armed_with(RightUpperArm=(-28, 0, 40), RightLowerArm=(-110, 0, 0))),
    (0.45, armed_with(RightUpperArm=(0, 0, 34), RightLowerArm=(-120, 0, 0))),
    (0.62, armed_with(RightUpperArm=(-28, 0, 40), RightLowerArm=(-110, 0, 0))),
    (0.9, armed_with()),
])


def leaning(gait, roll):
    g = copy.copy(gait)
    g.roll = roll
    g.hips_y -= 0.0025 * abs(roll)  # the outer leg reaches further
    return g


def gait_clip(name, gait, events=()):
    return Clip(name, gait.motion(), gait.period, True, straight(gait.velocity, gait.period),
                events)


CLIPS = [
    Clip("Idle", idle, 4.0, True),
    # Standing still for the walk blend: as long as a walk cycle, so that setting off blends the
    # walk's steps at the walk's own pace.
    Clip("Stand", lambda t: STAND, WALK.period, True),
    gait_clip("Walk", WALK),
    gait_clip("Run", RUN),
    # Turning: "bodyrotation" +1 is a turn to the right, and the body leans into it.
    gait_clip("WalkLeanLeft", leaning(WALK, 10.0)),
    gait_clip("WalkLeanRight", leaning(WALK, -10.0)),
    gait_clip("RunLeanLeft", leaning(RUN, 16.0)),
    gait_clip("RunLeanRight", leaning(RUN, -16.0)),
    # The still poses inside the crouch and armed blends last one step cycle of their walks, so
    # setting off blends the steps at their own pace.
    Clip("CrouchIdle", crouch_idle, CROUCH_WALK.period, True),
    gait_clip("CrouchWalk", CROUCH_WALK),
    Clip("Jump", above_ground(JUMP), 0.5, False),
    Clip("Fall", fall, 1.0, True),
    Clip("Land", LAND, 0.5, False, events=[(0.02, "nomove"), (0.35, "move")]),
    Clip("Roll", above_ground(roll, (0.18, 0.68)), 1.0, False,
         {"position": [(0.0, (0.0, 0.0, 0.0)), (0.05, (0.0, 0.0, 0.0)), (0.85, (0.0, 0.0, 3.2)),
                       (1.0, (0.0, 0.0, 3.2))]},
         events=[(0.05, "roll"), (0.85, "rollout")]),
    Clip("PunchLeft", PUNCH_LEFT, 0.6, False,
         events=[(0.02, "nomove"), (0.2, "Lpunch"), (0.45, "move")]),
    Clip("PunchRight", above_ground(PUNCH_RIGHT), 0.7, False,
         events=[(0.02, "nomove"), (0.25, "Rpunch"), (0.55, "move")]),
    Clip("PunchUp", PUNCH_UP, 0.8, False,
         events=[(0.02, "nomove"), (0.32, "uppunch"), (0.62, "move")]),
    Clip("Death", above_ground(DEATH, (1.0, 1.6)), 1.6, False, events=[(0.01, "noik")]),
    Clip("SitDriving", sit_driving, 2.0, True),
    Clip("GetUpFromBack", above_ground(GET_UP_FROM_BACK, (0.0, 1.0)), 2.4, False,
         events=[(0.01, "noik"), (2.2, "ik"), (2.3, "move")]),
    Clip("GetUpFromBelly", above_ground(GET_UP_FROM_BELLY, (0.0, 0.5)), 2.4, False,
         events=[(0.01, "noik"), (2.2, "ik"), (2.3, "move")]),
    Clip("ArmedIdle", armed_idle, ARMED_WALK.period, True),
    gait_clip("ArmedWalk", ARMED_WALK),
    gait_clip("ArmedWalkBack", ARMED_WALK_BACK),
    gait_clip("ArmedWalkLeft", ARMED_WALK_LEFT),
    gait_clip("ArmedWalkRight", ARMED_WALK_RIGHT),
    gait_clip("ArmedRun", ARMED_RUN),
    Clip("Reload", RELOAD, 1.8, False,
         events=[(0.12, "noik"), (1.4, "ik"), (1.6, "reload")], bones=UPPER_BONES),
    Clip("PullBolt", PULL_BOLT, 0.9, False,
         events=[(0.02, "WeaponRecoil"), (0.08, "noik"), (0.45, "bulletcasing"), (0.8, "ik")],
         bones=UPPER_BONES),
]
