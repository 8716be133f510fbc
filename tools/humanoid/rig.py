"""The humanoid's skeleton, body shapes and the maths the clips are posed with.

Conventions: metres, y up, x right, z forward (the character faces +z), origin between the feet on
the ground. Euler angles are degrees applied z first, then x, then y, as the engine's Quat::euler
does; a positive x rotation tilts a bone's forward down, so it swings a hanging limb backward and
leans an upright bone forward. Every bone's bind rotation is the identity, so a clip's Euler key
is the bone's whole local rotation.
"""

import math

# name, parent, local position of the joint relative to the parent's joint
BONES = [
    ("Hips", None, (0.0, 1.0, 0.0)),
    ("Spine", "Hips", (0.0, 0.10, 0.0)),
    ("Chest", "Spine", (0.0, 0.14, 0.0)),
    ("UpperChest", "Chest", (0.0, 0.14, 0.0)),
    ("Neck", "UpperChest", (0.0, 0.14, 0.0)),
    ("Head", "Neck", (0.0, 0.10, 0.0)),
    ("LeftShoulder", "UpperChest", (-0.04, 0.09, 0.0)),
    ("LeftUpperArm", "LeftShoulder", (-0.16, 0.0, 0.0)),
    ("LeftLowerArm", "LeftUpperArm", (0.0, -0.28, 0.0)),
    ("LeftHand", "LeftLowerArm", (0.0, -0.26, 0.0)),
    ("RightShoulder", "UpperChest", (0.04, 0.09, 0.0)),
    ("RightUpperArm", "RightShoulder", (0.16, 0.0, 0.0)),
    ("RightLowerArm", "RightUpperArm", (0.0, -0.28, 0.0)),
    ("RightHand", "RightLowerArm", (0.0, -0.26, 0.0)),
    ("LeftUpperLeg", "Hips", (-0.10, -0.05, 0.0)),
    ("LeftLowerLeg", "LeftUpperLeg", (0.0, -0.44, 0.0)),
    ("LeftFoot", "LeftLowerLeg", (0.0, -0.43, 0.0)),
    ("LeftToes", "LeftFoot", (0.0, -0.06, 0.13)),
    ("RightUpperLeg", "Hips", (0.10, -0.05, 0.0)),
    ("RightLowerLeg", "RightUpperLeg", (0.0, -0.44, 0.0)),
    ("RightFoot", "RightLowerLeg", (0.0, -0.43, 0.0)),
    ("RightToes", "RightFoot", (0.0, -0.06, 0.13)),
]
PARENT = {name: parent for name, parent, _ in BONES}
OFFSET = {name: off for name, _, off in BONES}
BONE_NAMES = [name for name, _, _ in BONES]
THIGH = 0.44
SHIN = 0.43
ANKLE_HEIGHT = 0.08  # the ankle joint above the sole
# The sole under the ankle, in the foot's frame: heel, ball (below the toes joint).
HEEL = (0.0, -ANKLE_HEIGHT, -0.05)
BALL = (0.0, -ANKLE_HEIGHT, 0.13)

SKIN = "HumanSkin"
SHIRT = "HumanShirt"
TROUSERS = "HumanTrousers"
SHOES = "HumanShoes"
HAIR = "HumanHair"  # their colours are in assets/materials.json

# bone -> [(shape name, mesh, centre, size, material)]; meshes are unit primitives (a 1 m box, a
# sphere of diameter 1, a capsule along y fitting a 1 m cube) scaled to size.
SHAPES = {
    "Hips": [("Pelvis", "box", (0.0, -0.03, 0.0), (0.32, 0.18, 0.20), TROUSERS)],
    "Spine": [("Belly", "box", (0.0, 0.07, 0.0), (0.30, 0.16, 0.18), SHIRT)],
    "Chest": [("Ribs", "box", (0.0, 0.07, 0.0), (0.34, 0.16, 0.20), SHIRT)],
    "UpperChest": [("Torso", "box", (0.0, 0.06, 0.0), (0.38, 0.15, 0.21), SHIRT)],
    "Neck": [("Throat", "capsule", (0.0, 0.05, 0.0), (0.09, 0.13, 0.09), SKIN)],
    "Head": [
        ("Skull", "sphere", (0.0, 0.09, 0.01), (0.19, 0.23, 0.21), SKIN),
        ("Hair", "box", (0.0, 0.17, -0.01), (0.18, 0.06, 0.19), HAIR),
        ("Nose", "box", (0.0, 0.08, 0.11), (0.03, 0.04, 0.03), SKIN),
    ],
    "LeftShoulder": [("Deltoid", "sphere", (-0.11, -0.01, 0.0), (0.12, 0.12, 0.12), SHIRT)],
    "RightShoulder": [("Deltoid", "sphere", (0.11, -0.01, 0.0), (0.12, 0.12, 0.12), SHIRT)],
    "LeftUpperArm": [("Sleeve", "capsule", (0.0, -0.14, 0.0), (0.10, 0.32, 0.10), SHIRT)],
    "RightUpperArm": [("Sleeve", "capsule", (0.0, -0.14, 0.0), (0.10, 0.32, 0.10), SHIRT)],
    "LeftLowerArm": [("Forearm", "capsule", (0.0, -0.13, 0.0), (0.08, 0.29, 0.08), SKIN)],
    "RightLowerArm": [("Forearm", "capsule", (0.0, -0.13, 0.0), (0.08, 0.29, 0.08), SKIN)],
    "LeftHand": [("Palm", "box", (0.0, -0.08, 0.01), (0.05, 0.17, 0.09), SKIN)],
    "RightHand": [("Palm", "box", (0.0, -0.08, 0.01), (0.05, 0.17, 0.09), SKIN)],
    "LeftUpperLeg": [("Thigh", "capsule", (0.0, -0.22, 0.0), (0.15, 0.50, 0.15), TROUSERS)],
    "RightUpperLeg": [("Thigh", "capsule", (0.0, -0.22, 0.0), (0.15, 0.50, 0.15), TROUSERS)],
    "LeftLowerLeg": [("Shin", "capsule", (0.0, -0.21, 0.0), (0.11, 0.47, 0.11), TROUSERS)],
    "RightLowerLeg": [("Shin", "capsule", (0.0, -0.21, 0.0), (0.11, 0.47, 0.11), TROUSERS)],
    "LeftFoot": [("Shoe", "box", (0.0, -0.04, 0.04), (0.10, 0.08, 0.20), SHOES)],
    "RightFoot": [("Shoe", "box", (0.0, -0.04, 0.04), (0.10, 0.08, 0.20), SHOES)],
    "LeftToes": [("Toecap", "box", (0.0, -0.0, 0.04), (0.10, 0.04, 0.08), SHOES)],
    "RightToes": [("Toecap", "box", (0.0, -0.0, 0.04), (0.10, 0.04, 0.08), SHOES)],
}


# --- quaternions (x, y, z, w), as platform/math/Quat ---


def qmul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (
        aw * bx + ax * bw + ay * bz - az * by,
        aw * by + ay * bw + az * bx - ax * bz,
        aw * bz + az * bw + ax * by - ay * bx,
        aw * bw - ax * bx - ay * by - az * bz,
    )


def qaxis(deg, axis):
    h = math.radians(deg) * 0.5
    s = math.sin(h)
    return (axis[0] * s, axis[1] * s, axis[2] * s, math.cos(h))


def qeuler(e):
    qx = qaxis(e[0], (1, 0, 0))
    qy = qaxis(e[1], (0, 1, 0))
    qz = qaxis(e[2], (0, 0, 1))
    return qmul(qmul(qy, qx), qz)


def qinv(q):
    return (-q[0], -q[1], -q[2], q[3])


def qrot(q, v):
    qv = (q[0], q[1], q[2])
    t = cross(qv, v)
    t = (2 * t[0], 2 * t[1], 2 * t[2])
    c = cross(qv, t)
    return (v[0] + t[0] * q[3] + c[0], v[1] + t[1] * q[3] + c[1], v[2] + t[2] * q[3] + c[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def length(a):
    return math.sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2])


def to_euler(q):
    """Signed Euler degrees (x, y, z) of q, the inverse of qeuler."""
    x, y, z, w = q
    m02 = 2 * (x * z + w * y)
    m22 = 1 - 2 * (x * x + y * y)
    m12 = 2 * (y * z - w * x)
    m10 = 2 * (x * y + w * z)
    m11 = 1 - 2 * (x * x + z * z)
    m00 = 1 - 2 * (y * y + z * z)
    m20 = 2 * (x * z - w * y)
    sx = max(-1.0, min(1.0, -m12))
    ex = math.asin(sx)
    if abs(sx) < 0.99999:
        ey = math.atan2(m02, m22)
        ez = math.atan2(m10, m11)
    else:
        ey = math.atan2(-m20, m00)
        ez = 0.0
    return (math.degrees(ex), math.degrees(ey), math.degrees(ez))


def wrap180(deg):
    deg = math.fmod(deg, 360.0)
    if deg > 180.0:
        deg -= 360.0
    if deg <= -180.0:
        deg += 360.0
    return deg


# --- forward kinematics ---


def world_pose(pose, root=(0.0, 0.0, 0.0)):
    """World position and rotation of every bone for a pose {bone: {"rot": e, "pos": offset}}."""
    out = {}
    for name, parent, off in BONES:
        b = pose.get(name, {})
        local_pos = add(off, b.get("pos", (0.0, 0.0, 0.0)))
        local_rot = qeuler(b.get("rot", (0.0, 0.0, 0.0)))
        if parent is None:
            out[name] = (add(root, local_pos), local_rot)
        else:
            pp, pr = out[parent]
            out[name] = (add(pp, qrot(pr, local_pos)), qmul(pr, local_rot))
    return out


# --- inverse kinematics of a leg ---


def leg_ik(hips_rot, hip_joint, ankle, foot_pitch, foot_yaw=0.0, reach=0.999):
    """Local Euler angles (thigh, shin, foot) putting the ankle at `ankle` with the knee bending
    forward and the foot at world pitch `foot_pitch` (positive: toes down). Returns the angles and
    how far the ankle stays from its target (0 unless out of reach)."""
    d = qrot(qinv(hips_rot), sub(ankle, hip_joint))
    dist = length(d)
    full = THIGH + SHIN
    miss = 0.0
    if dist > full * reach:
        miss = dist - full * reach
        s = full * reach / dist
        d = (d[0] * s, d[1] * s, d[2] * s)
        dist = full * reach
    cos_inner = (THIGH * THIGH + SHIN * SHIN - dist * dist) / (2 * THIGH * SHIN)
    knee = math.pi - math.acos(max(-1.0, min(1.0, cos_inner)))
    a = THIGH + SHIN * math.cos(knee)
    b = SHIN * math.sin(knee)
    roll = math.asin(max(-1.0, min(1.0, d[0] / a)))
    pitch = wrap180(math.degrees(math.atan2(d[2], d[1]) - math.atan2(-b, -a * math.cos(roll))))
    thigh = (pitch, 0.0, math.degrees(roll))
    shin = (math.degrees(knee), 0.0, 0.0)
    above = qmul(qmul(hips_rot, qeuler(thigh)), qeuler(shin))
    want = qeuler((foot_pitch, foot_yaw, 0.0))
    foot = to_euler(qmul(qinv(above), want))
    return thigh, shin, foot, miss


def hip_joint(hips_pos, hips_rot, side):
    """World position of a hip joint; side -1 left, +1 right; hips_pos is the Hips bone's."""
    off = OFFSET["RightUpperLeg" if side > 0 else "LeftUpperLeg"]
    return add(hips_pos, qrot(hips_rot, off))


def ankle_for_pivot(pivot_world, pivot_in_foot, foot_pitch):
    """Ankle position that keeps a sole point at `pivot_world` while the foot is pitched."""
    return sub(pivot_world, qrot(qeuler((foot_pitch, 0.0, 0.0)), pivot_in_foot))
