"""The character's ragdoll: a physics body per main bone, its colliders and the joints between
them, written as the template RagdollCharacter (the Character with these parts on its bones).

Angles follow rig.py: a positive x turn swings a hanging limb backward, so an elbow bends to
negative angles and a knee to positive ones. Every bind rotation is the identity, so each bone's
axes are the character's: x right, y up, z forward. Joints take their zero from the pose the
bones stand in when the ragdoll is first in the world (the bind pose: upright, arms hanging).
"""

import rig

LAYER = "Ragdoll"
# Angular drag of the bones while ragdolled, 1/s: a limp body still has muscles and flesh that
# soak up spin, and limbs on the ground stop rolling within a second.
RAGDOLL_DRAG = 3.0

# Colliders, slightly inside the body's shapes so that neighbours start apart:
# bone -> [(shape, centre, size)]: box (edge lengths), capsule (radius, height along y), sphere.
COLLIDERS = {
    "Hips": [("Box", (0.0, -0.03, 0.0), (0.28, 0.18, 0.18))],
    "Spine": [("Box", (0.0, 0.07, 0.0), (0.26, 0.15, 0.16))],
    "Chest": [("Box", (0.0, 0.07, 0.0), (0.30, 0.15, 0.18))],
    "UpperChest": [("Box", (0.0, 0.06, 0.0), (0.32, 0.14, 0.19))],
    "Head": [("Box", (0.0, 0.09, 0.01), (0.18, 0.21, 0.2))],
    "LeftUpperArm": [("Capsule", (0.0, -0.14, 0.0), (0.05, 0.30))],
    "RightUpperArm": [("Capsule", (0.0, -0.14, 0.0), (0.05, 0.30))],
    "LeftLowerArm": [("Capsule", (0.0, -0.13, 0.0), (0.04, 0.26))],
    "RightLowerArm": [("Capsule", (0.0, -0.13, 0.0), (0.04, 0.26))],
    "LeftHand": [("Box", (0.0, -0.07, 0.01), (0.05, 0.14, 0.08))],
    "RightHand": [("Box", (0.0, -0.07, 0.01), (0.05, 0.14, 0.08))],
    "LeftUpperLeg": [("Capsule", (0.0, -0.22, 0.0), (0.07, 0.44))],
    "RightUpperLeg": [("Capsule", (0.0, -0.22, 0.0), (0.07, 0.44))],
    "LeftLowerLeg": [("Capsule", (0.0, -0.21, 0.0), (0.055, 0.42))],
    "RightLowerLeg": [("Capsule", (0.0, -0.21, 0.0), (0.055, 0.42))],
    "LeftFoot": [("Box", (0.0, -0.04, 0.04), (0.10, 0.08, 0.22))],
    "RightFoot": [("Box", (0.0, -0.04, 0.04), (0.10, 0.08, 0.22))],
}

# bone -> (mass kg, centre of mass in the bone's frame); bones without a body ride on the
# nearest body above them (the chest and neck on the spine, hands and feet on the forearms and
# shins). About 66 kg in all; the heaviest (spine) is 8 times the lightest (forearm).
BODIES = {
    "Hips": (12.0, (0.0, -0.03, 0.0)),
    "Spine": (16.0, (0.0, 0.18, 0.0)),
    "Head": (5.0, (0.0, 0.09, 0.01)),
    "LeftUpperArm": (2.5, (0.0, -0.14, 0.0)),
    "RightUpperArm": (2.5, (0.0, -0.14, 0.0)),
    "LeftLowerArm": (2.0, (0.0, -0.16, 0.0)),
    "RightLowerArm": (2.0, (0.0, -0.16, 0.0)),
    "LeftUpperLeg": (8.0, (0.0, -0.22, 0.0)),
    "RightUpperLeg": (8.0, (0.0, -0.22, 0.0)),
    "LeftLowerLeg": (4.0, (0.0, -0.24, 0.0)),
    "RightLowerLeg": (4.0, (0.0, -0.24, 0.0)),
}

X = (1.0, 0.0, 0.0)
Z = (0.0, 0.0, 1.0)
UP = (0.0, 1.0, 0.0)
DOWN = (0.0, -1.0, 0.0)


# N·m each joint resists turning with: the tone of a limp body, which stops a limb that lies
# half balanced from toppling over for seconds.
FRICTION = 5


def cone(parent, axis, swing_axis, twist, swing1, swing2, centre=0.0):
    j = {"type": "Joint", "connectedBody": parent, "jointType": "ConeTwist", "axis": axis,
         "swingAxis": swing_axis, "twistLimit": twist, "swingLimit1": swing1,
         "swingLimit2": swing2, "friction": FRICTION}
    if centre:
        j["swingCentre"] = centre
    return j


def hinge(parent, lower, upper):
    return {"type": "Joint", "connectedBody": parent, "jointType": "Hinge", "axis": X,
            "swingAxis": UP, "lowerLimit": lower, "upperLimit": upper, "friction": FRICTION}


# bone -> its joint to the body it hangs on (a path from the character's root).
def joints():
    hips = "Hips"
    spine = "Hips/Spine"
    out = {
        # Bending forward and back about x, sideways about z, a little twist about the spine.
        "Spine": cone(hips, UP, X, 15, 30, 20),
        "Head": cone(spine, UP, X, 45, 40, 30),
    }
    for side in ("Left", "Right"):
        shoulder = spine + "/Chest/UpperChest/%sShoulder" % side
        upper_arm = shoulder + "/%sUpperArm" % side
        upper_leg = hips + "/%sUpperLeg" % side
        # The arm hangs in the middle of a wide cone; the thigh's cone leans forward, so it
        # swings far forward and little back.
        out[side + "UpperArm"] = cone(spine, DOWN, X, 35, 75, 75)
        out[side + "LowerArm"] = hinge(upper_arm, -140, 5)
        out[side + "UpperLeg"] = cone(hips, DOWN, X, 20, 60, 35, centre=-40)
        out[side + "LowerLeg"] = hinge(upper_leg, -5, 140)
    return out


def collider(shape, centre, size):
    c = {"type": "Collider", "shape": shape, "center": list(centre)}
    if shape == "Box":
        c["size"] = list(size)
    elif shape == "Sphere":
        c["radius"] = size
    else:
        c["radius"], c["height"] = size
    return c


def parts(bone, joint_of):
    comps = []
    if bone in BODIES:
        mass, com = BODIES[bone]
        comps.append({"type": "Rigidbody", "mass": mass, "angularDrag": 0.5,
                      "isKinematic": True, "centerOfMass": list(com)})
    comps += [collider(*c) for c in COLLIDERS.get(bone, [])]
    if bone in joint_of:
        comps.append(joint_of[bone])
    return comps


def bone_override(name, joint_of):
    """The bone's parts and those of its descendants, as overrides of the Humanoid's bones."""
    obj = {"name": name}
    comps = parts(name, joint_of)
    if comps:
        obj["layer"] = LAYER
        obj["components"] = comps
    kids = [bone_override(child, joint_of) for child, parent, _ in rig.BONES if parent == name]
    kids = [k for k in kids if len(k) > 1]
    if kids:
        obj["children"] = kids
    return obj


def template():
    return {"format": 1, "template": "Character", "name": "RagdollCharacter",
            "components": [{"type": "AdvancedRagdollController", "RagdollDrag": RAGDOLL_DRAG}],
            "children": [bone_override("Hips", joints())]}


def num(v):
    r = round(v, 4)
    return int(r) if r == int(r) else r


def clean(v):
    if isinstance(v, float):
        return num(v)
    if isinstance(v, (list, tuple)):
        return [clean(x) for x in v]
    if isinstance(v, dict):
        return {k: clean(x) for k, x in v.items()}
    return v
