"""The humanoid's animator controller: parameters, the base layer and the armed upper-body layer."""

PARAMETERS = {
    "crouched": "bool",
    "isgrounded": "bool",
    "jumping": "bool",
    "running": "bool",
    "armed": "bool",
    "driving": "bool",
    "bodyrotation": "float",
    "vertical": "float",
    "horizontal": "float",
    "velocity": "float",
    "die": "trigger",
    "roll": "trigger",
    "punch": "trigger",
    "reload": "trigger",
    "pullbolt": "trigger",
}

# Standing, walking and running over the speed factor, leaning into turns over "bodyrotation"
# (-1: a half turn to the left, +1 to the right).
LOCOMOTION_MOTIONS = [
    ["Stand", 0, 0],
    ["Walk", 0, 0.5],
    ["Run", 0, 1.5],
    ["WalkLeanLeft", -1, 0.5],
    ["WalkLeanRight", 1, 0.5],
    ["RunLeanLeft", -1, 1.5],
    ["RunLeanRight", 1, 1.5],
]

# The armed strafe set, placed where "horizontal" and "vertical" put a walk (speed factor 0.5 x 3)
# and an armed run (1 x 3).
ARMED_MOTIONS = [
    ["ArmedIdle", 0, 0],
    ["ArmedWalk", 0, 1.5],
    ["ArmedRun", 0, 3],
    ["ArmedWalkBack", 0, -1.5],
    ["ArmedWalkLeft", -1.5, 0],
    ["ArmedWalkRight", 1.5, 0],
]

UPPER_BODY = ["Spine", "Chest", "UpperChest", "Neck", "Head", "LeftShoulder", "RightShoulder",
              "LeftUpperArm", "RightUpperArm", "LeftLowerArm", "RightLowerArm", "LeftHand",
              "RightHand"]

GROUNDED = ["Idle", "Locomotion", "Crouch", "ArmedLocomotion"]
# Below this speed factor the character stands and breathes.
STILL = 0.05


def t(frm, to, duration=0.15, when=None, exit_time=None):
    out = {"from": frm, "to": to, "duration": duration}
    if exit_time is not None:
        out["exitTime"] = exit_time
    if when:
        out["when"] = when
    return out


def base_transitions():
    out = [t("Any", "Death", 0.2, [["die", "trigger"]])]
    # Getting into a vehicle wins over everything but death.
    for s in GROUNDED + ["Jump", "Fall", "Land"]:
        out.append(t(s, "Driving", 0.25, [["driving", "true"]]))
    out.append(t("Driving", "Locomotion", 0.25, [["driving", "false"]]))
    for s in GROUNDED + ["Land"]:
        out.append(t(s, "Jump", 0.1, [["jumping", "true"]]))
        out.append(t(s, "Roll", 0.1, [["roll", "trigger"]]))
    for s in ["Idle", "Locomotion", "Crouch"]:
        out.append(t(s, "PunchLeft", 0.1, [["punch", "trigger"]]))
    for s in GROUNDED:
        out.append(t(s, "Fall", 0.25, [["isgrounded", "false"], ["jumping", "false"]]))
    out += [
        t("Idle", "Locomotion", 0.2, [["velocity", ">", STILL]]),
        t("Locomotion", "Idle", 0.3, [["velocity", "<", STILL]]),
        t("Idle", "ArmedLocomotion", 0.25, [["armed", "true"]]),
        t("Idle", "Crouch", 0.25, [["crouched", "true"]]),
        t("Locomotion", "ArmedLocomotion", 0.25, [["armed", "true"]]),
        t("Locomotion", "Crouch", 0.25, [["crouched", "true"]]),
        t("ArmedLocomotion", "Locomotion", 0.25, [["armed", "false"]]),
        t("ArmedLocomotion", "Crouch", 0.25, [["crouched", "true"]]),
        t("Crouch", "ArmedLocomotion", 0.25, [["crouched", "false"], ["armed", "true"]]),
        t("Crouch", "Locomotion", 0.25, [["crouched", "false"]]),
        t("Jump", "Land", 0.1, [["isgrounded", "true"], ["jumping", "false"]]),
        t("Jump", "Fall", 0.2, exit_time=0.95),
        t("Fall", "Land", 0.1, [["isgrounded", "true"]]),
        t("Land", "Locomotion", 0.2, exit_time=0.7),
        t("Roll", "Locomotion", 0.15, exit_time=0.9),
        # A press during a punch chains the next: jab, cross, uppercut, and round again.
        t("PunchLeft", "PunchRight", 0.08, [["punch", "trigger"]]),
        t("PunchRight", "PunchUp", 0.08, [["punch", "trigger"]]),
        t("PunchUp", "PunchLeft", 0.08, [["punch", "trigger"]]),
        t("PunchLeft", "Locomotion", 0.15, exit_time=0.85),
        t("PunchRight", "Locomotion", 0.15, exit_time=0.85),
        t("PunchUp", "Locomotion", 0.15, exit_time=0.85),
        t("Get Up From Back", "Locomotion", 0.2, exit_time=0.95),
        t("Get Up From Belly", "Locomotion", 0.2, exit_time=0.95),
    ]
    return out


def controller():
    base = {
        "name": "Base",
        "weight": 1,
        "entry": "Idle",
        "states": [
            {"name": "Idle", "clip": "Idle"},
            {"name": "Locomotion",
             "blend2d": {"x": "bodyrotation", "y": "velocity", "motions": LOCOMOTION_MOTIONS}},
            {"name": "Crouch",
             "blend": {"parameter": "velocity", "motions": [["CrouchIdle", 0],
                                                            ["CrouchWalk", 0.5]]}},
            {"name": "ArmedLocomotion",
             "blend2d": {"x": "horizontal", "y": "vertical", "motions": ARMED_MOTIONS}},
            {"name": "Jump", "clip": "Jump"},
            {"name": "Fall", "clip": "Fall"},
            {"name": "Land", "clip": "Land"},
            {"name": "Roll", "clip": "Roll"},
            {"name": "PunchLeft", "clip": "PunchLeft"},
            {"name": "PunchRight", "clip": "PunchRight"},
            {"name": "PunchUp", "clip": "PunchUp"},
            {"name": "Death", "clip": "Death"},
            {"name": "Driving", "clip": "SitDriving"},
            {"name": "Get Up From Back", "clip": "GetUpFromBack"},
            {"name": "Get Up From Belly", "clip": "GetUpFromBelly"},
        ],
        "transitions": base_transitions(),
    }
    armed = {
        "name": "Armed",
        "weight": 0,
        "entry": "ArmedMove",
        "mask": UPPER_BODY,
        "states": [
            {"name": "ArmedMove",
             "blend2d": {"x": "horizontal", "y": "vertical", "motions": ARMED_MOTIONS}},
            {"name": "Reload", "clip": "Reload"},
            {"name": "PullBolt", "clip": "PullBolt"},
        ],
        "transitions": [
            t("ArmedMove", "Reload", 0.1, [["reload", "trigger"]]),
            t("Reload", "ArmedMove", 0.2, exit_time=0.95),
            t("ArmedMove", "PullBolt", 0.05, [["pullbolt", "trigger"]]),
            t("PullBolt", "ArmedMove", 0.15, exit_time=0.95),
        ],
    }
    return {"format": 1, "parameters": PARAMETERS, "layers": [base, armed]}
