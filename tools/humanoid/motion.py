"""Poses and motions: a pose is {bone: {"rot": (x, y, z) degrees, "pos": (x, y, z) offset}} over the
bind pose; a motion is a function of time giving a pose. Legs are placed by inverse kinematics
wherever a foot is on the ground, so planted feet stay where they are."""

import math

import rig

STAND_FOOT_X = 0.11


def lerp(a, b, t):
    return a + (b - a) * t


def lerp3(a, b, t):
    return (lerp(a[0], b[0], t), lerp(a[1], b[1], t), lerp(a[2], b[2], t))


def ease(t):
    t = max(0.0, min(1.0, t))
    return t * t * (3 - 2 * t)


def cos_ease(t):
    t = max(0.0, min(1.0, t))
    return 0.5 - 0.5 * math.cos(math.pi * t)


class Body:
    """The parts a pose is written in: hips, upper-body rotations, and each leg either by a foot
    target on the ground (ankle position, foot pitch, toes bend) or by its joint angles."""

    def __init__(self, hips_pos=(0.0, 0.0, 0.0), hips_rot=(0.0, 0.0, 0.0), upper=None,
                 feet=None, legs=None):
        self.hips_pos = hips_pos  # offset from the bind position
        self.hips_rot = hips_rot
        self.upper = dict(upper or {})
        # side -> (ankle world position, foot pitch, toes pitch); side "Left" or "Right"
        self.feet = dict(feet or {})
        # bone -> euler for legs given by angles
        self.legs = dict(legs or {})

    def copy(self, **changes):
        b = Body(self.hips_pos, self.hips_rot, self.upper, self.feet, self.legs)
        for k, v in changes.items():
            setattr(b, k, v)
        return b


LEG_BONES = ("UpperLeg", "LowerLeg", "Foot", "Toes")


def solve(body, misses=None):
    """The pose of a body, its feet placed by inverse kinematics."""
    pose = {"Hips": {"pos": body.hips_pos, "rot": body.hips_rot}}
    for bone, e in body.upper.items():
        pose[bone] = {"rot": e}
    hips_world = rig.add(rig.OFFSET["Hips"], body.hips_pos)
    hips_q = rig.qeuler(body.hips_rot)
    for side, sign in (("Left", -1), ("Right", 1)):
        if side in body.feet:
            ankle, pitch, toes = body.feet[side]
            joint = rig.hip_joint(hips_world, hips_q, sign)
            thigh, shin, foot, miss = rig.leg_ik(hips_q, joint, ankle, pitch)
            if misses is not None:
                misses.append(miss)
            pose[side + "UpperLeg"] = {"rot": thigh}
            pose[side + "LowerLeg"] = {"rot": shin}
            pose[side + "Foot"] = {"rot": foot}
            pose[side + "Toes"] = {"rot": (toes, 0.0, 0.0)}
        else:
            for part in LEG_BONES:
                e = body.legs.get(side + part)
                if e is not None:
                    pose[side + part] = {"rot": e}
    return pose


def blend_bodies(a, b, t):
    """Bodies between two keys: feet targets blend when both keys plant them, else angles."""
    upper = {}
    for bone in set(a.upper) | set(b.upper):
        upper[bone] = lerp3(a.upper.get(bone, (0, 0, 0)), b.upper.get(bone, (0, 0, 0)), t)
    out = Body(lerp3(a.hips_pos, b.hips_pos, t), lerp3(a.hips_rot, b.hips_rot, t), upper)
    for side in ("Left", "Right"):
        if side in a.feet and side in b.feet:
            fa, fb = a.feet[side], b.feet[side]
            out.feet[side] = (lerp3(fa[0], fb[0], t), lerp(fa[1], fb[1], t), lerp(fa[2], fb[2], t))
        else:
            pa, pb = leg_angles(a, side), leg_angles(b, side)
            for bone in pa:
                out.legs[bone] = lerp3(pa[bone], pb[bone], t)
    return out


def leg_angles(body, side):
    if side in body.feet:
        pose = solve(Body(body.hips_pos, body.hips_rot, feet={side: body.feet[side]}))
        return {side + p: pose[side + p]["rot"] for p in LEG_BONES}
    return {side + p: body.legs.get(side + p, (0.0, 0.0, 0.0)) for p in LEG_BONES}


def keyed(keys, easing=ease):
    """A motion through (time, Body) keys, eased between each pair."""

    def at(t):
        if t <= keys[0][0]:
            return keys[0][1]
        for (t0, b0), (t1, b1) in zip(keys, keys[1:]):
            if t <= t1:
                return blend_bodies(b0, b1, easing((t - t0) / (t1 - t0)))
        return keys[-1][1]

    return at


def planted(x, z=0.0, pitch=0.0, toes=0.0):
    return (x, rig.ANKLE_HEIGHT, z), pitch, toes


def stand_feet(spread=STAND_FOOT_X, left_z=0.0, right_z=0.0):
    return {"Left": planted(-spread, left_z), "Right": planted(spread, right_z)}


def arms(l_up=(0, 0, -5), l_low=(-10, 0, 0), r_up=(0, 0, 5), r_low=(-10, 0, 0), l_hand=(0, 0, 0),
         r_hand=(0, 0, 0)):
    return {
        "LeftUpperArm": l_up,
        "LeftLowerArm": l_low,
        "LeftHand": l_hand,
        "RightUpperArm": r_up,
        "RightLowerArm": r_low,
        "RightHand": r_hand,
    }


def spine(lean=0.0, twist=0.0, head=None, side=0.0):
    """Spread a forward lean and a twist over the spine; the head keeps the gaze level unless
    given."""
    up = {
        "Spine": (lean * 0.35, twist * 0.3, side * 0.4),
        "Chest": (lean * 0.35, twist * 0.35, side * 0.3),
        "UpperChest": (lean * 0.3, twist * 0.35, side * 0.3),
    }
    if head is None:
        head = (-lean * 0.6, -twist * 0.6, -side * 0.6)
    up["Neck"] = (head[0] * 0.5, head[1] * 0.5, head[2] * 0.5)
    up["Head"] = (head[0] * 0.5, head[1] * 0.5, head[2] * 0.5)
    return up


def merge(*dicts):
    out = {}
    for d in dicts:
        out.update(d)
    return out


class Gait:
    """A cyclic gait whose stance feet stay fixed on the ground while the body moves at `velocity`
    (character space, m/s). Phase 0 is the left foot's touch-down."""

    def __init__(self, period, velocity, duty, lift, hips_y, bob, sway=0.0, yaw=0.0, lean=0.0,
                 hips_pitch=0.0, heel=0.0, toe=0.0, heel_phase=0.0, toe_phase=0.0,
                 spread=STAND_FOOT_X, stance_z=0.0, arm_swing=0.0, elbow=10.0, elbow_swing=0.0,
                 arms_fn=None, upper_fn=None, roll=0.0):
        self.period = period
        self.velocity = velocity
        self.duty = duty
        self.lift = lift
        self.hips_y = hips_y
        self.bob = bob
        self.sway = sway
        self.yaw = yaw
        self.lean = lean
        self.hips_pitch = hips_pitch
        self.heel = heel
        self.toe = toe
        self.heel_phase = heel_phase
        self.toe_phase = toe_phase
        self.spread = spread
        self.stance_z = stance_z
        self.arm_swing = arm_swing
        self.elbow = elbow
        self.elbow_swing = elbow_swing
        self.arms_fn = arms_fn
        self.upper_fn = upper_fn
        self.roll = roll  # lean into a turn, degrees about z (positive: towards -x)

    def travel(self, seconds):
        return (self.velocity[0] * seconds, 0.0, self.velocity[1] * seconds)

    def stance_ankle(self, side_x, p):
        """Ankle (in place) and foot pitch and toes at stance phase p in [0, duty]."""
        d = self.travel(self.duty * self.period)
        centre = (side_x, rig.ANKLE_HEIGHT, self.stance_z)
        flat0 = rig.add(centre, (d[0] / 2, 0.0, d[2] / 2))
        flat = rig.sub(flat0, self.travel(p * self.period))
        if self.heel and p < self.heel_phase:
            pitch = -self.heel * (1 - cos_ease(p / self.heel_phase))
            pivot = rig.add(flat, rig.HEEL)
            return rig.ankle_for_pivot(pivot, rig.HEEL, pitch), pitch, 0.0
        toe_start = self.duty - self.toe_phase
        if self.toe and p > toe_start:
            pitch = self.toe * cos_ease((p - toe_start) / self.toe_phase)
            pivot = rig.add(flat, rig.BALL)
            return rig.ankle_for_pivot(pivot, rig.BALL, pitch), pitch, -pitch
        return flat, 0.0, 0.0

    def foot(self, side_x, p):
        if p < self.duty:
            return self.stance_ankle(side_x, p)
        off, off_pitch, off_toes = self.stance_ankle(side_x, self.duty)
        on, on_pitch, _ = self.stance_ankle(side_x, 0.0)
        u = (p - self.duty) / (1 - self.duty)
        # The foot clears the ground before it travels and sets down after it has arrived.
        h = cos_ease((u - 0.08) / 0.84)
        pos = (lerp(off[0], on[0], h),
               lerp(off[1], on[1], u) + self.lift * math.sin(math.pi * u) ** 0.8,
               lerp(off[2], on[2], h))
        pitch = lerp(off_pitch, on_pitch, cos_ease(u))
        toes = off_toes * (1 - ease(u / 0.5))
        return pos, pitch, toes

    def body(self, t):
        c = (t / self.period) % 1.0
        w = 2 * math.pi
        mid = self.duty / 2
        # A body leaning into a turn carries its hips towards the inside of the turn.
        hips = (
            -self.sway * math.cos(w * (c - mid)) - 0.004 * self.roll,
            self.hips_y + self.bob * math.cos(2 * w * (c - mid)),
            0.0,
        )
        yaw = self.yaw * math.cos(w * c)
        feet = {
            "Left": self.foot(-self.spread, c),
            "Right": self.foot(self.spread, (c + 0.5) % 1.0),
        }
        swing = math.cos(w * c)  # +1: left leg forward, left arm back
        upper = spine(self.lean, -yaw * 1.6, side=-self.roll * 0.3)
        upper["Neck"] = (upper["Neck"][0] - self.hips_pitch * 0.5, upper["Neck"][1], 0.0)
        upper["Head"] = (upper["Head"][0] - self.hips_pitch * 0.5, upper["Head"][1], 0.0)
        if self.arms_fn:
            upper.update(self.arms_fn(c))
        else:
            la = self.arm_swing * swing
            ra = -self.arm_swing * swing
            upper.update(arms(
                l_up=(la, 0, -6), l_low=(-(self.elbow + self.elbow_swing * max(0.0, -swing)), 0, 0),
                r_up=(ra, 0, 6), r_low=(-(self.elbow + self.elbow_swing * max(0.0, swing)), 0, 0)))
        if self.upper_fn:
            upper.update(self.upper_fn(c))
        return Body(hips, (self.hips_pitch, yaw, self.roll), upper, feet)

    def motion(self):
        return self.body


# How high each joint sits at least when that part of the body rests on the ground.
CONTACT_RADIUS = {
    "Hips": 0.10, "Spine": 0.09, "Chest": 0.10, "UpperChest": 0.10, "Neck": 0.06, "Head": 0.10,
    "LeftShoulder": 0.07, "RightShoulder": 0.07, "LeftUpperArm": 0.06, "RightUpperArm": 0.06,
    "LeftLowerArm": 0.05, "RightLowerArm": 0.05, "LeftHand": 0.03, "RightHand": 0.03,
    "LeftUpperLeg": 0.08, "RightUpperLeg": 0.08, "LeftLowerLeg": 0.06, "RightLowerLeg": 0.06,
    "LeftFoot": 0.075, "RightFoot": 0.075, "LeftToes": 0.02, "RightToes": 0.02,
}


def ground_gap(body):
    """How far the body must rise so that no part of it is below the ground (negative: how far
    it floats above)."""
    world = rig.world_pose(solve(body))
    return max(CONTACT_RADIUS[b] - world[b][0][1] for b in rig.BONE_NAMES)


def above_ground(motion, touching=None):
    """The motion lifted wherever it would sink into the ground; during `touching` (t0, t1) it is
    also lowered until it rests on it."""

    def at(t):
        body = motion(t)
        gap = ground_gap(body)
        if gap > 0 or (touching and touching[0] <= t <= touching[1]):
            x, y, z = body.hips_pos
            body = body.copy(hips_pos=(x, y + gap, z))
        return body

    return at
