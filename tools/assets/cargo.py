#!/usr/bin/env python3
"""Writes the meshes of the loads a truck carries, the car transporter and the bay and finish
scenery (assets/meshes/*.mesh.json), each composed of built-in shapes. Fixed numbers only, so
two runs write the same bytes; `--check` compares instead of writing and fails when a shipped
file differs.

    tools/assets/cargo.py [--out ASSETS_DIR] [--check]

Loads are in the truck's frame: its bed floor's top is at y 1.72, from z -4.35 to 1.35, and
1.1 m either side of the centre line.
"""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generate import mesh_tool  # noqa: E402  (the asset generator's mesh format)

BED_Y = 1.72
BED_BACK, BED_FRONT = -4.3, 1.3
BED_MID = (BED_BACK + BED_FRONT) / 2


def part(mesh, pos, scale, rot=None):
    p = {"mesh": mesh, "position": [round(c, 4) for c in pos],
         "scale": [round(c, 4) for c in scale]}
    if rot:
        p["rotation"] = rot
    return p


def lengthwise(mesh, pos, diameter, length):
    """A cylinder lying along the truck."""
    return part(mesh, pos, (diameter, length, diameter), [90, 0, 0])


def crates():
    P = []
    for row, z in enumerate((-3.65, -2.45, -1.25, -0.05)):
        for x in (-0.55, 0.55):
            high = 2 if (row + (x > 0)) % 2 == 0 else 1
            for level in range(high):
                P.append(part("box", (x, BED_Y + 0.45 + level * 0.92, z), (1.02, 0.9, 1.1)))
    return P


def logs():
    P = []
    for layer, count in enumerate((4, 3, 2)):
        for i in range(count):
            x = (i - (count - 1) / 2) * 0.56
            P.append(lengthwise("cylinder", (x, BED_Y + 0.28 + layer * 0.48, BED_MID),
                                0.56, 5.5))
    return P


def pipes():
    P = []
    for layer in range(3):
        for i in range(5):
            x = (i - 2) * 0.42 + (0.21 if layer % 2 else 0)
            if abs(x) > 0.9:
                continue
            P.append(lengthwise("cylinder", (x, BED_Y + 0.2 + layer * 0.36, BED_MID), 0.4, 5.6))
    return P


def tank():
    P = [lengthwise("cylinder", (0, BED_Y + 1.15, BED_MID), 2.0, 4.9)]
    for z in (BED_BACK + 0.3, BED_FRONT - 0.3):
        P.append(part("sphere", (0, BED_Y + 1.15, z), (2.0, 2.0, 0.6)))
    for z in (BED_BACK + 1.0, BED_MID, BED_FRONT - 1.0):
        P.append(part("box", (0, BED_Y + 0.15, z), (1.8, 0.3, 0.3)))       # saddles
    P.append(part("cylinder", (0, BED_Y + 2.2, BED_MID), (0.5, 0.2, 0.5)))  # hatch
    return P


def barrels():
    P = []
    for z in (-3.7, -2.6, -1.5, -0.4, 0.7):
        for x in (-0.55, 0.55):
            P.append(part("cylinder", (x, BED_Y + 0.45, z), (0.95, 0.9, 0.95)))
    return P


def container():
    P = [part("box", (0, BED_Y + 1.2, BED_MID), (2.3, 2.3, 5.6))]
    for i in range(8):
        z = BED_BACK + 0.25 + i * (5.1 / 7)
        for s in (-1, 1):
            P.append(part("box", (s * 1.16, BED_Y + 1.2, z), (0.05, 2.2, 0.12)))  # ribs
    P.append(part("box", (0, BED_Y + 1.2, BED_BACK - 0.03), (2.2, 2.2, 0.06)))  # doors
    return P


def rails():
    """Stakes along the bed's sides that hold a load."""
    P = []
    for z in (-4.1, -2.8, -1.5, -0.2, 1.1):
        for s in (-1, 1):
            P.append(part("box", (s * 1.2, BED_Y + 0.7, z), (0.1, 1.4, 0.1)))
    for s in (-1, 1):
        P.append(part("box", (s * 1.2, BED_Y + 1.35, BED_MID), (0.08, 0.1, 5.6)))
    return P


def transporter():
    """A car transporter trailer standing on the ground, its ramp down at its back (towards +z):
    the deck's top at y 1.4 from z -6 to 4."""
    P = [part("box", (0, 1.25, -1), (2.6, 0.3, 10))]                       # deck
    P.append(part("box", (0, 0.7, 6.5), (2.4, 0.12, 5.2), [15.5, 0, 0]))   # ramp
    for s in (-1, 1):
        P.append(part("box", (s * 1.25, 1.6, -1), (0.1, 0.4, 10)))         # guard rails
        for z in (2.5, 1.2, -3.5):
            P.append(part("cylinder", (s * 1.05, 0.55, z), (1.1, 0.4, 1.1), [0, 0, 90]))
    P.append(part("box", (0, 2.1, -6.2), (2.6, 1.4, 0.3)))                 # headboard
    P.append(part("box", (0, 0.75, -6.8), (0.4, 1.2, 0.4)))                # landing leg
    return P


def crane():
    """A gantry over a bay 8 m wide: posts either side, a beam 6 m up, a hook block."""
    P = []
    for s in (-1, 1):
        for z in (-5, 5):
            P.append(part("box", (s * 5.2, 3, z), (0.35, 6, 0.35)))
        P.append(part("box", (s * 5.2, 6.1, 0), (0.4, 0.4, 10.4)))
    P.append(part("box", (0, 6.3, 0), (10.8, 0.45, 0.5)))
    return P


def finish_arch():
    """An arch over the road, 10 m wide, with a banner 5 m up."""
    P = []
    for s in (-1, 1):
        P.append(part("cylinder", (s * 5.5, 2.75, 0), (0.35, 5.5, 0.35)))
    P.append(part("box", (0, 5.2, 0), (11.4, 1.2, 0.25)))
    return P


def flags():
    """Flags on poles, in a row along x."""
    P = []
    for i in range(5):
        x = (i - 2) * 2.4
        P.append(part("cylinder", (x, 2, 0), (0.08, 4, 0.08)))
        P.append(part("box", (x + 0.55, 3.5, 0), (1.1, 0.7, 0.03)))
    return P


MESHES = {
    "cargo_crates": crates, "cargo_logs": logs, "cargo_pipes": pipes, "cargo_tank": tank,
    "cargo_barrels": barrels, "cargo_container": container, "cargo_rails": rails,
    "car_transporter": transporter, "bay_crane": crane, "finish_arch": finish_arch,
    "finish_flags": flags,
}


def main():
    return mesh_tool(__doc__, MESHES, "cargo.py")


if __name__ == "__main__":
    sys.exit(main())
