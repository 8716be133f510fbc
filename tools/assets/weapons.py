#!/usr/bin/env python3
"""Writes the meshes of the character kit's guns and what their shots leave behind
(assets/meshes/*.mesh.json): pistol, rifle, shotgun and sniper rifle, a material each for metal
and for grip and stock, their moving slides and bolts, the casing, the muzzle flash, the bullet
hole and the impact burst. Each is composed of built-in shapes from fixed numbers, so two runs
write the same bytes; `--check` compares instead of writing and fails when a shipped file
differs.

    tools/assets/weapons.py [--out ASSETS_DIR] [--check]

Guns are in the weapon's frame, in metres: the hand at the origin (the top of the grip), the
barrel along +z, up +y. The slide and bolt meshes are in their own object's frame, which the
weapon moves back on each shot. The casing, the flash, the hole and the burst fit a unit cube
and take their size from their object's scale; the flash and the burst point along +z (the
muzzle's way, the hit surface's normal), the hole lies on the surface with y its normal.
"""
import math
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generate import mesh_tool, part  # noqa: E402  (the asset generator's mesh format)


def box(centre, size, pitch=0):
    """A box; `pitch` turns it about x (a positive pitch leans its top towards +z)."""
    return part("box", centre, size, rot=[pitch, 0, 0] if pitch else None)


def tube(centre, diameter, length, mesh="cylinder"):
    """A cylinder lying along z."""
    return part(mesh, centre, (diameter, length, diameter), rot=[90, 0, 0])


def post(centre, diameter, height):
    """A cylinder standing along y."""
    return part("cylinder", centre, (diameter, height, diameter))


def trigger_group(z, y=0.0):
    """Trigger guard (a bottom bar and a front bar) and the trigger behind it, under the
    receiver at height `y`, the trigger at `z`."""
    return [box((0, y - 0.034, z + 0.006), (0.012, 0.006, 0.05)),
            box((0, y - 0.018, z + 0.03), (0.012, 0.034, 0.006)),
            box((0, y - 0.016, z), (0.006, 0.02, 0.006), 15)]


# ---------------------------------------------------------------- pistol

def pistol_frame():
    """Polymer frame: dust cover under the slide, raked grip, trigger guard, magazine floor."""
    P = [box((0, 0.012, 0.07), (0.03, 0.022, 0.15)),
         box((0, -0.052, -0.012), (0.03, 0.11, 0.046), 15),
         box((0, -0.108, -0.027), (0.033, 0.01, 0.052), 15),    # magazine floor plate
         box((0, 0.01, -0.04), (0.03, 0.022, 0.03)),            # beaver tail
         tube((0, 0.035, 0.168), 0.013, 0.014)]                 # barrel crown
    P += trigger_group(0.03, 0.016)
    return P


def pistol_slide():
    """The slide, on the object that kicks back: sights and rear serrations."""
    P = [box((0, 0, 0), (0.03, 0.028, 0.19)),
         box((0, 0.017, -0.086), (0.02, 0.007, 0.008)),          # rear sight
         box((0, 0.016, 0.088), (0.004, 0.006, 0.006)),          # front sight
         box((0.012, 0.006, 0.02), (0.008, 0.012, 0.04))]        # ejection port's lip
    for i in range(4):
        P.append(box((0, -0.002, -0.088 + i * 0.008), (0.032, 0.02, 0.003)))
    return P


# ---------------------------------------------------------------- rifle

def rifle_body():
    """Receiver, rail, round handguard, barrel with a flash hider, a tall front sight."""
    P = [box((0, 0.035, 0.1), (0.05, 0.045, 0.34)),              # upper receiver
         box((0, -0.003, 0.07), (0.044, 0.036, 0.2)),            # lower receiver
         box((0, -0.03, 0.16), (0.038, 0.03, 0.072)),            # magazine well
         box((0, 0.064, 0.1), (0.024, 0.012, 0.3)),              # rail
         box((0, 0.08, 0.0), (0.026, 0.022, 0.03)),              # rear sight
         tube((0, 0.035, 0.38), 0.056, 0.22),                    # handguard
         tube((0, 0.04, 0.56), 0.018, 0.2),                      # barrel
         tube((0, 0.04, 0.665), 0.026, 0.045),                   # flash hider
         box((0, 0.075, 0.5), (0.012, 0.06, 0.014)),             # front sight post
         box((0, 0.048, 0.5), (0.03, 0.012, 0.02))]              # its base
    P += trigger_group(0.04, 0.0)
    return P


def rifle_furniture():
    """Pistol grip, stock on its buffer tube, butt pad, and the curved magazine."""
    return [box((0, -0.056, -0.008), (0.032, 0.09, 0.04), 20),
            tube((0, 0.03, -0.12), 0.03, 0.14),
            box((0, 0.012, -0.24), (0.04, 0.07, 0.15)),
            box((0, 0.0, -0.32), (0.044, 0.12, 0.016)),
            box((0, -0.086, 0.165), (0.03, 0.09, 0.062), -8),
            box((0, -0.15, 0.186), (0.03, 0.06, 0.058), -22)]


def rifle_bolt():
    """The charging handle beside the receiver."""
    return [box((0, 0, 0), (0.012, 0.018, 0.06)),
            box((0.012, 0, -0.025), (0.014, 0.014, 0.012))]


# ---------------------------------------------------------------- shotgun

def shotgun_body():
    """Receiver, long barrel over its magazine tube, a barrel band and a bead sight."""
    P = [box((0, 0.025, 0.08), (0.05, 0.07, 0.26)),
         tube((0, 0.05, 0.47), 0.026, 0.5),
         tube((0, 0.012, 0.41), 0.024, 0.36),
         box((0, 0.031, 0.6), (0.03, 0.05, 0.014)),
         part("sphere", (0, 0.066, 0.71), (0.008, 0.008, 0.008))]
    P += trigger_group(0.02, -0.01)
    return P


def shotgun_stock():
    """The wooden wrist and stock, dropping towards the butt, and its pad."""
    return [box((0, -0.012, -0.1), (0.038, 0.06, 0.11), -10),
            box((0, -0.035, -0.27), (0.045, 0.1, 0.26), -6),
            box((0, -0.05, -0.405), (0.047, 0.12, 0.02), -6)]


def shotgun_pump():
    """The pump grip round the magazine tube, ridged for the hand."""
    P = [box((0, 0, 0), (0.048, 0.044, 0.16))]
    for i in range(5):
        P.append(box((0, 0, -0.06 + i * 0.03), (0.053, 0.049, 0.008)))
    return P


# ---------------------------------------------------------------- sniper rifle

def sniper_body():
    """Round action, long barrel with a muzzle brake, the scope on two rings, a short magazine
    and a folded bipod."""
    P = [tube((0, 0.04, 0.1), 0.04, 0.26),
         tube((0, 0.04, 0.58), 0.022, 0.66),
         box((0, 0.04, 0.9), (0.04, 0.03, 0.05)),
         box((0, 0.07, 0.03), (0.02, 0.03, 0.016)),
         box((0, 0.07, 0.19), (0.02, 0.03, 0.016)),
         tube((0, 0.1, 0.11), 0.03, 0.3),                        # scope tube
         tube((0, 0.1, 0.275), 0.052, 0.07),                     # objective bell
         tube((0, 0.1, -0.06), 0.042, 0.06),                     # eyepiece
         post((0, 0.122, 0.11), 0.024, 0.02),                    # elevation turret
         part("cylinder", (0.02, 0.1, 0.11), (0.022, 0.02, 0.022), rot=[0, 0, 90]),
         box((0, -0.03, 0.13), (0.03, 0.05, 0.07))]
    for s in (-1, 1):
        P.append(tube((s * 0.012, -0.026, 0.42), 0.008, 0.18))   # bipod legs
    P += trigger_group(0.02, -0.015)
    return P


def sniper_stock():
    """Fore-end, action bed, upright grip, butt with a cheek rest and pad."""
    return [box((0, 0.008, 0.36), (0.05, 0.05, 0.3)),
            box((0, 0.006, 0.1), (0.054, 0.05, 0.24)),
            box((0, -0.052, -0.03), (0.035, 0.09, 0.045), 12),
            box((0, -0.005, -0.2), (0.046, 0.1, 0.24)),
            box((0, 0.06, -0.19), (0.04, 0.03, 0.15)),
            box((0, -0.005, -0.327), (0.05, 0.11, 0.016))]


def sniper_bolt():
    """The bolt handle standing out to the right, with its knob."""
    return [part("cylinder", (0.012, 0, 0), (0.009, 0.03, 0.009), rot=[0, 0, 90]),
            part("sphere", (0.03, -0.006, 0), (0.018, 0.018, 0.018))]


# ---------------------------------------------------------------- what a shot leaves

def casing():
    """A bottle-necked case standing along y in a unit cube: body, shoulder, neck and rim."""
    return [post((0, -0.08, 0), 0.9, 0.76),
            post((0, 0.34, 0), 0.72, 0.1),
            post((0, 0.44, 0), 0.56, 0.12),
            post((0, -0.48, 0), 1.0, 0.04)]


def around(n, radius, z, size, start=0.0):
    """`n` boxes in a ring about z, each lying along its radius."""
    P = []
    for i in range(n):
        a = start + 360.0 * i / n
        r = math.radians(a)
        P.append(part("box", (radius * math.cos(r), radius * math.sin(r), z), size,
                      rot=[0, 0, round(a, 3)]))
    return P


def muzzle_flash():
    """Four petals round the muzzle and a spike ahead of it."""
    P = around(4, 0.28, 0.1, (0.56, 0.16, 0.34), 45)
    P.append(part("box", (0, 0, 0.4), (0.22, 0.22, 0.8), rot=[0, 0, 45]))
    P.append(part("lowsphere", (0, 0, 0.12), (0.62, 0.62, 0.5)))
    return P


def muzzle_flash_core():
    """The white-hot middle, inside the petals."""
    return [part("lowsphere", (0, 0, 0.16), (0.36, 0.36, 0.46)),
            part("box", (0, 0, 0.45), (0.1, 0.1, 0.5), rot=[0, 0, 45])]


def bullet_hole():
    """A dark pit with cracks out from it, lying across y on the surface (y up from it)."""
    P = [post((0, 0.01, 0), 0.5, 0.02)]
    for i in range(7):
        a = 10 + 360.0 * i / 7
        r = math.radians(a)
        P.append(part("box", (round(0.3 * math.cos(r), 4), 0.0075, round(0.3 * math.sin(r), 4)),
                      (0.36, 0.015, 0.06), rot=[0, round(-a, 3), 0]))
    return P


def impact_burst():
    """A puff of dust off the surface and chips flying out along +z."""
    P = [part("lowsphere", (0, 0, 0.22), (0.55, 0.55, 0.45))]
    for i in range(8):
        a = math.radians(22.5 + 45 * i)
        reach = 0.32 + 0.12 * (i % 3)
        P.append(part("box", (round(reach * math.cos(a), 4), round(reach * math.sin(a), 4),
                              0.3 + 0.08 * (i % 2)), (0.07, 0.07, 0.07),
                      rot=[round(17.0 * i, 3), round(29.0 * i, 3), 0]))
    return P


MESHES = {
    "pistol_frame": pistol_frame, "pistol_slide": pistol_slide,
    "rifle_body": rifle_body, "rifle_furniture": rifle_furniture, "rifle_bolt": rifle_bolt,
    "shotgun_body": shotgun_body, "shotgun_stock": shotgun_stock, "shotgun_pump": shotgun_pump,
    "sniper_body": sniper_body, "sniper_stock": sniper_stock, "sniper_bolt": sniper_bolt,
    "bullet_casing": casing, "muzzle_flash": muzzle_flash,
    "muzzle_flash_core": muzzle_flash_core, "bullet_hole": bullet_hole,
    "impact_burst": impact_burst,
}


def main():
    return mesh_tool(__doc__, MESHES, "weapons.py")


if __name__ == "__main__":
    sys.exit(main())
