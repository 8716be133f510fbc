#!/usr/bin/env python3
"""Writes the game's textures (assets/textures/*.png) and vehicle and scenery meshes
(assets/meshes/*.mesh.json). Everything is computed from fixed numbers, so two runs write the
same bytes; `--check` compares instead of writing and fails when a shipped file differs.

    tools/assets/generate.py [--out ASSETS_DIR] [--check]
"""
import argparse
import json
import math
import os
import struct
import sys
import zlib

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from generated_files import write_or_check  # noqa: E402

# ---------------------------------------------------------------- images


def png(width, height, pixels):
    """PNG bytes of RGB rows (a list of `height` bytearrays of width * 3)."""
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


class Image:
    def __init__(self, w, h, colour=(0, 0, 0)):
        self.w, self.h = w, h
        self.px = [[list(colour) for _ in range(w)] for _ in range(h)]

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.px[y][x] = list(colour)

    def shade(self, f):
        """f(x, y, rgb) -> rgb for every pixel."""
        for y in range(self.h):
            for x in range(self.w):
                self.px[y][x] = list(f(x, y, self.px[y][x]))

    def encode(self):
        rows = []
        for row in self.px:
            b = bytearray()
            for r, g, bl in row:
                b += bytes((clamp8(r), clamp8(g), clamp8(bl)))
            rows.append(b)
        return png(self.w, self.h, rows)


def clamp8(v):
    return max(0, min(255, int(round(v * 255))))


def hash2(x, y, seed):
    """A repeatable number in [0, 1) for a lattice point."""
    h = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFFFF) / float(0x1000000)


def noise(x, y, period, seed):
    """Smooth value noise that repeats every `period` lattice cells (tiles seamlessly)."""
    xi, yi = int(math.floor(x)), int(math.floor(y))
    fx, fy = x - xi, y - yi
    sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)

    def v(i, j):
        return hash2(i % period, j % period, seed)

    a = v(xi, yi) + (v(xi + 1, yi) - v(xi, yi)) * sx
    b = v(xi, yi + 1) + (v(xi + 1, yi + 1) - v(xi, yi + 1)) * sx
    return a + (b - a) * sy


def fractal(x, y, size, cells, seed, octaves=3):
    total, amp, norm = 0.0, 1.0, 0.0
    for o in range(octaves):
        c = cells << o
        total += amp * noise(x * c / size, y * c / size, c, seed + o)
        norm += amp
        amp *= 0.5
    return total / norm


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


# Vehicle paint atlas, 256 x 256, rows from the top of the image (v = 1 at the top):
#   top half: paint; bottom left: glass; bottom right, upper: chrome;
#   bottom right, lower left: chassis black; lower right: head lamps above tail lamps.
ATLAS = {
    "paint": (0.0, 0.5, 1.0, 1.0),
    "glass": (0.0, 0.0, 0.5, 0.5),
    "chrome": (0.5, 0.25, 1.0, 0.5),
    "dark": (0.5, 0.0, 0.75, 0.25),
    "lamp": (0.75, 0.125, 1.0, 0.25),
    "taillamp": (0.75, 0.0, 1.0, 0.125),
}


def uv_inset(name):
    """The atlas rectangle shrunk by two texels, so filtering never bleeds a neighbour in."""
    u0, v0, u1, v1 = ATLAS[name]
    e = 2.0 / 256
    return [round(u0 + e, 4), round(v0 + e, 4), round(u1 - e, 4), round(v1 - e, 4)]


def paint_atlas(paint, seed):
    img = Image(256, 256)
    for y in range(256):
        for x in range(256):
            u, v = x / 256.0, 1 - (y + 0.5) / 256.0
            if v >= 0.5:
                t = (v - 0.5) * 2
                c = paint
                grain = 0.04 * (fractal(x, y, 256, 8, seed) - 0.5)
                shine = 0.08 * (t - 0.5)
                c = tuple(ch + grain + shine for ch in c)
                if x % 64 == 0:
                    c = tuple(ch * 0.8 for ch in c)  # panel seams
            elif u < 0.5:
                t = v * 2
                c = mix((0.08, 0.12, 0.16), (0.35, 0.45, 0.55), t)
                if abs((u * 2 + t) % 0.5 - 0.25) < 0.03:
                    c = mix(c, (0.8, 0.85, 0.9), 0.4)  # reflection streak
            elif v >= 0.25:
                t = (v - 0.25) * 4
                c = mix((0.55, 0.57, 0.6), (0.9, 0.92, 0.95), 0.5 + 0.5 * math.sin(t * 6.3))
            elif u < 0.75:
                c = (0.07, 0.07, 0.08)
                if (x // 8 + y // 8) % 2 == 0:
                    c = (0.1, 0.1, 0.11)
            elif v >= 0.125:
                c = (1.0, 0.95, 0.75)
            else:
                c = (0.85, 0.05, 0.04)
            img.px[y][x] = list(c)
    return img


def grass():
    img = Image(256, 256)

    def f(x, y, _):
        n = fractal(x, y, 256, 4, 11, 4)
        blade = hash2(x, y, 5)
        c = mix((0.22, 0.36, 0.14), (0.40, 0.52, 0.22), n)
        return tuple(ch * (0.92 + 0.16 * blade) for ch in c)

    img.shade(f)
    return img


def road():
    """One 10 m x 10 m period of road, centred on the image's left and right edges: edge lines
    near the middle (the road's sides, 5 m from its centre) and a dashed centre line at the
    edges."""
    img = Image(256, 256)

    def f(x, y, _):
        n = fractal(x, y, 256, 16, 21, 3)
        c = mix((0.16, 0.16, 0.17), (0.30, 0.30, 0.31), n)
        m = x / 256.0  # metres across / 10
        if 0.44 < m < 0.46 or 0.54 < m < 0.56:
            c = (0.85, 0.85, 0.82)
        if 0.46 <= m <= 0.54:
            c = mix((0.30, 0.38, 0.20), (0.38, 0.34, 0.24), n)  # the verge between two roads
        if (m < 0.008 or m > 0.992) and (y // 64) % 2 == 0:
            c = (0.92, 0.75, 0.15)
        return c

    img.shade(f)
    return img


def crate():
    img = Image(128, 128)

    def f(x, y, _):
        plank = y // 32
        n = fractal(x * 0.25, y * 4, 128, 8, 31 + plank, 3)
        c = mix((0.45, 0.30, 0.15), (0.65, 0.47, 0.26), n)
        if y % 32 < 2:
            c = (0.25, 0.16, 0.08)
        if x < 10 or x >= 118 or y < 10 or y >= 118:
            c = mix((0.35, 0.23, 0.11), (0.5, 0.35, 0.18), n)
        return c

    img.shade(f)
    return img


def tree():
    """Left half bark, right half leaves."""
    img = Image(128, 128)

    def f(x, y, _):
        if x < 64:
            n = fractal(x * 4, y * 0.5, 128, 8, 41, 3)
            return mix((0.25, 0.16, 0.09), (0.42, 0.30, 0.18), n)
        n = fractal(x, y, 128, 8, 43, 4)
        return mix((0.10, 0.28, 0.10), (0.25, 0.48, 0.16), n)

    img.shade(f)
    return img


TEXTURES = {
    "truck1_paint": lambda: paint_atlas((0.78, 0.12, 0.08), 1),
    "truck2_paint": lambda: paint_atlas((0.10, 0.30, 0.78), 2),
    "truck3_paint": lambda: paint_atlas((0.95, 0.62, 0.08), 3),
    "car_paint": lambda: paint_atlas((0.12, 0.55, 0.52), 4),
    "kit_car_paint": lambda: paint_atlas((0.9, 0.78, 0.12), 5),
    "kit_bike_paint": lambda: paint_atlas((0.55, 0.16, 0.72), 6),
    "grass": grass,
    "road": road,
    "crate": crate,
    "tree": tree,
}

# ---------------------------------------------------------------- meshes


def part(mesh, pos, scale, uv=None, rot=None):
    p = {"mesh": mesh, "position": [round(c, 4) for c in pos], "scale": [round(c, 4) for c in scale]}
    if rot:
        p["rotation"] = rot
    if uv:
        p["uv"] = uv_inset(uv) if isinstance(uv, str) else uv
    return p


def truck():
    """A six-wheeled flatbed truck; origin on the body's frame, front along +z. The wheels are
    the template's own objects."""
    P = []
    P.append(part("box", (0, 1.05, -0.4), (1.1, 0.35, 8.6), "dark"))           # frame rails
    P.append(part("box", (0, 2.05, 3.45), (2.4, 1.5, 1.8), "paint"))           # cab
    P.append(part("box", (0, 2.95, 3.35), (2.3, 0.3, 1.6), "paint"))           # cab roof
    P.append(part("box", (0, 1.45, 4.15), (2.45, 0.8, 0.5), "paint"))          # bonnet
    P.append(part("box", (0, 2.45, 4.36), (2.1, 0.75, 0.06), "glass"))         # windscreen
    for s in (-1, 1):
        P.append(part("box", (s * 1.21, 2.45, 3.55), (0.06, 0.65, 1.1), "glass"))  # side windows
        P.append(part("box", (s * 0.85, 1.5, 4.42), (0.4, 0.22, 0.06), "lamp"))    # headlamps
        P.append(part("box", (s * 1.12, 1.62, 3.2), (0.55, 0.12, 1.35), "paint"))  # front fenders
        P.append(part("box", (s * 1.12, 1.62, -2.4), (0.55, 0.12, 2.9), "dark"))  # rear fenders
        P.append(part("box", (s * 1.2, 2.05, -1.5), (0.1, 0.55, 5.8), "paint"))   # bed sides
        P.append(part("box", (s * 1.0, 0.95, -4.62), (0.4, 0.2, 0.06), "taillamp"))
    P.append(part("box", (0, 1.62, -1.5), (2.5, 0.2, 5.9), "paint"))           # bed floor
    P.append(part("box", (0, 2.2, 1.5), (2.5, 0.9, 0.12), "paint"))            # headboard
    P.append(part("box", (0, 2.05, -4.4), (2.5, 0.55, 0.1), "paint"))          # tailboard
    P.append(part("box", (0, 1.0, 4.5), (2.55, 0.3, 0.22), "chrome"))          # bumper
    P.append(part("box", (0, 1.55, 4.41), (1.2, 0.5, 0.05), "chrome"))         # grille
    P.append(part("cylinder", (1.0, 3.1, 2.45), (0.16, 1.9, 0.16), "chrome"))  # exhaust stack
    P.append(part("cylinder", (-0.85, 1.0, 1.6), (0.55, 1.0, 0.55), "chrome", [0, 0, 90]))  # tank
    return {"format": 1, "parts": P}


def car():
    P = []
    P.append(part("box", (0, 0.8, 0), (1.8, 0.55, 4.2), "paint"))              # body
    P.append(part("box", (0, 1.3, -0.25), (1.6, 0.5, 2.2), "glass"))           # cabin
    P.append(part("box", (0, 1.57, -0.25), (1.5, 0.05, 2.0), "paint"))         # roof
    P.append(part("box", (0, 0.62, 2.12), (1.85, 0.22, 0.12), "chrome"))       # front bumper
    P.append(part("box", (0, 0.62, -2.12), (1.85, 0.22, 0.12), "chrome"))      # rear bumper
    for s in (-1, 1):
        P.append(part("box", (s * 0.65, 0.85, 2.11), (0.35, 0.14, 0.04), "lamp"))
    return {"format": 1, "parts": P}


# The kit's car and motorcycle. A vehicle's body object is its collider's box (so the collision
# copy of the body is that box), which is why a body mesh is authored in vehicle space and then
# mapped into the unit box; its parts stay axis-aligned so the box's uneven scale cannot shear
# them. Parts that slant sit on an object of scale 1 beside the body.


def in_box(parts, centre, size):
    """Parts placed in vehicle space, mapped into the unit box of a body at `centre`, `size`."""
    out = []
    for p in parts:
        q = dict(p)
        sx, sy, sz = size
        if p.get("rotation") == [0, 0, 90]:  # a cylinder lying along x: its y is the box's x
            sx, sy = sy, sx
        q["position"] = [round((c - o) / s, 4) for c, o, s in zip(p["position"], centre, size)]
        q["scale"] = [round(c / s, 4) for c, s in zip(p["scale"], (sx, sy, sz))]
        out.append(q)
    return out


def span(name, lo, hi, uv, mesh="box"):
    """An axis-aligned part from corner `lo` to corner `hi`."""
    return part(mesh, [(a + b) / 2 for a, b in zip(lo, hi)], [b - a for a, b in zip(lo, hi)], uv)


def beam(a, b, thickness, uv, mesh="box"):
    """A bar from `a` to `b` in a plane of constant x (it turns about x only)."""
    dy, dz = b[1] - a[1], b[2] - a[2]
    length = math.hypot(dy, dz)
    pitch = math.degrees(math.atan2(-dy, dz))  # a positive x turn tilts +z downwards
    mid = [(p + q) / 2 for p, q in zip(a, b)]
    if mesh == "cylinder":  # along its y: stand it up first
        return part(mesh, mid, (thickness, length, thickness), uv, [round(pitch + 90, 3), 0, 0])
    return part(mesh, mid, (thickness, thickness, length), uv, [round(pitch, 3), 0, 0])


def wheel(radius, width, spokes):
    """A tyre round a chrome rim with dark spokes on both faces, its axle along x, so that its
    turning shows."""
    P = [part("cylinder", (0, 0, 0), (2 * radius, width, 2 * radius), "dark", [0, 0, 90]),
         part("cylinder", (0, 0, 0), (1.3 * radius, width + 0.01, 1.3 * radius), "chrome",
              [0, 0, 90])]
    for i in range(spokes):
        P.append(part("box", (0, 0, 0), (width + 0.02, 1.2 * radius, 0.16 * radius), "dark",
                      [round(180.0 * i / spokes, 3), 0, 0]))
    P.append(part("cylinder", (0, 0, 0), (0.35 * radius, width + 0.03, 0.35 * radius), "chrome",
                  [0, 0, 90]))
    return {"format": 1, "parts": P}


KIT_CAR_BODY = ((0, 0.65, 0), (1.8, 0.7, 4.0))  # the lower collider: centre, size
KIT_CAR_WHEEL_RADIUS = 0.35
KIT_CAR_WHEEL_DROP = 0.35  # the wheel centre fully dropped: mount height less suspension
KIT_CAR_RIDE = 0.02  # how far the springs give under the car's weight


def kit_car():
    """A small hatchback on the kit car's collider: a hollow tub (bonnet, doors, boot, a floor)
    with arches over the wheels, a cabin of pillars and a roof over two seats, glass front and
    back and open side windows, so the seated driver shows. Origin on the ground, front +z."""
    P = []
    floor, sill, top = 0.3, 0.95, 1.5  # the tub's floor, its top edge, the roof's underside
    w, half = 0.9, 2.0
    P.append(span("floor", (-0.62, floor, -half), (0.62, floor + 0.08, half), "dark"))
    P.append(span("bonnet", (-0.62, floor, 0.75), (0.62, sill, half), "paint"))
    P.append(span("boot", (-0.62, floor, -half), (0.62, sill, -1.25), "paint"))
    P.append(span("front panel", (-w, 0.4, 1.75), (w, sill, half), "paint"))
    P.append(span("rear panel", (-w, 0.4, -half), (w, sill, -1.75), "paint"))
    arch = KIT_CAR_WHEEL_DROP + KIT_CAR_RIDE + KIT_CAR_WHEEL_RADIUS + 0.05  # wheel top, a gap
    for s in (-1, 1):
        x0, x1 = sorted((s * 0.62, s * w))
        P.append(span("door", (x0, floor, -0.88), (x1, sill, 0.88), "paint"))
        for z in (1.3, -1.3):
            P.append(span("arch", (x0, arch, z - 0.44), (x1, sill, z + 0.44), "paint"))
        px0, px1 = sorted((s * 0.74, s * 0.84))
        for z0, z1 in ((0.62, 0.8), (-1.3, -1.1), (-0.46, -0.36)):
            P.append(span("pillar", (px0, sill, z0), (px1, top, z1), "paint"))
        P.append(span("seat", (s * 0.35 - 0.24, floor, -0.6), (s * 0.35 + 0.24, 0.45, -0.1),
                      "dark"))
        P.append(span("backrest", (s * 0.35 - 0.24, 0.45, -0.66), (s * 0.35 + 0.24, 1.15, -0.5),
                      "dark"))
        P.append(span("head lamp", (s * 0.65 - 0.2, 0.75, 1.99), (s * 0.65 + 0.2, 0.88, 2.03),
                      "lamp"))
        P.append(span("tail lamp", (s * 0.68 - 0.17, 0.74, -2.03), (s * 0.68 + 0.17, 0.88, -1.99),
                      "taillamp"))
        P.append(span("mirror", (s * 0.84, 0.97, 0.55), (s * 1.0, 1.07, 0.65), "paint"))
    P.append(span("dashboard", (-0.74, sill - 0.1, 0.55), (0.74, sill + 0.12, 0.75), "dark"))
    for x in (-0.47, -0.23):  # under the driver's feet: the template's pedal markers
        P.append(span("pedal", (x - 0.05, floor + 0.08, 0.66), (x + 0.05, 0.46, 0.7), "chrome"))
    P.append(span("windscreen", (-0.74, sill, 0.75), (0.74, top, 0.8), "glass"))
    P.append(span("rear window", (-0.74, sill, -1.3), (0.74, top, -1.25), "glass"))
    P.append(span("roof", (-0.84, top, -1.32), (0.84, top + 0.07, 0.82), "paint"))
    P.append(span("front bumper", (-0.92, 0.32, 1.98), (0.92, 0.5, 2.1), "chrome"))
    P.append(span("rear bumper", (-0.92, 0.32, -2.1), (0.92, 0.5, -1.98), "chrome"))
    P.append(span("grille", (-0.4, 0.55, 1.99), (0.4, 0.72, 2.02), "dark"))
    return {"format": 1, "parts": in_box(P, *KIT_CAR_BODY)}


KIT_BIKE_BODY = ((0, 0.75, 0), (0.5, 0.7, 1.8))


def kit_motorcycle():
    """The motorcycle's body on its collider: tank, seat, side panels, engine, tail lamp and
    rear mudguard. Origin on the ground, front +z."""
    P = [
        span("tank", (-0.17, 0.84, -0.02), (0.17, 1.08, 0.42), "paint"),
        span("tank top", (-0.12, 1.08, 0.02), (0.12, 1.12, 0.34), "paint"),
        span("seat", (-0.14, 0.92, -0.78), (0.14, 1.0, -0.02), "dark"),
        span("side panels", (-0.15, 0.74, -0.82), (0.15, 0.92, -0.1), "paint"),
        span("engine", (-0.16, 0.42, -0.22), (0.16, 0.74, 0.3), "dark"),
        span("cylinders", (-0.2, 0.6, 0.02), (0.2, 0.76, 0.22), "chrome"),
        span("tail lamp", (-0.08, 0.82, -0.86), (0.08, 0.9, -0.82), "taillamp"),
        span("mudguard", (-0.08, 0.7, -1.02), (0.08, 0.74, -0.55), "paint"),
    ]
    return {"format": 1, "parts": in_box(P, *KIT_BIKE_BODY)}


def kit_motorcycle_frame():
    """The tubes that slant: frame, swing arms, exhaust and foot pegs (vehicle space)."""
    head = (0, 0.95, 0.5)
    P = [beam(head, (0, 0.86, -0.3), 0.07, "dark"),    # backbone
         beam(head, (0, 0.42, 0.28), 0.07, "dark"),    # down tube
         beam((0, 0.42, 0.28), (0, 0.42, -0.25), 0.06, "dark"),
         beam((0, 0.86, -0.3), (0, 0.45, -0.25), 0.06, "dark")]
    for s in (-1, 1):
        P.append(beam((s * 0.09, 0.47, -0.2), (s * 0.09, 0.33, -0.75), 0.05, "dark"))  # swing arm
        P.append(part("cylinder", (s * 0.22, 0.45, 0.0), (0.04, 0.12, 0.04), "dark", [0, 0, 90]))
    P.append(beam((0.16, 0.44, 0.15), (0.16, 0.52, -0.85), 0.08, "chrome", "cylinder"))  # exhaust
    return {"format": 1, "parts": P}


def kit_handlebar():
    """Bars, grips and head lamp, on the handlebar object that turns with the steering."""
    return {"format": 1, "parts": [
        part("box", (0, 0.05, 0), (0.6, 0.035, 0.035), "chrome"),
        part("box", (0, 0.0, 0), (0.06, 0.1, 0.06), "chrome"),
        part("cylinder", (-0.3, 0.05, 0), (0.045, 0.13, 0.045), "dark", [0, 0, 90]),
        part("cylinder", (0.3, 0.05, 0), (0.045, 0.13, 0.045), "dark", [0, 0, 90]),
        part("box", (0, -0.1, 0.1), (0.2, 0.16, 0.1), "paint"),
        part("box", (0, -0.1, 0.155), (0.16, 0.12, 0.02), "lamp"),
    ]}


def tree_mesh():
    trunk, leaves = [0.02, 0.02, 0.48, 0.98], [0.52, 0.02, 0.98, 0.98]
    return {"format": 1, "parts": [
        part("lowcylinder", (0, 1.5, 0), (0.45, 3.0, 0.45), trunk),
        part("lowsphere", (0, 4.2, 0), (3.2, 3.6, 3.2), leaves),
        part("lowsphere", (0.5, 5.5, 0.3), (2.0, 2.2, 2.0), leaves),
    ]}


def arrow():
    """A chevron pointing along +z."""
    return {"format": 1, "parts": [
        part("box", (0.42, 0, -0.05), (0.35, 0.35, 1.4), None, [0, -45, 0]),
        part("box", (-0.42, 0, -0.05), (0.35, 0.35, 1.4), None, [0, 45, 0]),
    ]}


MESHES = {"brantic_truck": truck, "car": car, "tree": tree_mesh, "arrow": arrow,
          "kit_car": kit_car, "kit_car_wheel": lambda: wheel(KIT_CAR_WHEEL_RADIUS, 0.25, 3),
          "kit_motorcycle": kit_motorcycle, "kit_motorcycle_frame": kit_motorcycle_frame,
          "kit_motorcycle_wheel": lambda: wheel(0.32, 0.12, 4), "kit_handlebar": kit_handlebar}


def mesh_text(m):
    lines = ['{"format": 1, "parts": [']
    lines.append(",\n".join("  " + json.dumps(p, separators=(", ", ": ")) for p in m["parts"]))
    lines.append("]}")
    return ("\n".join(lines) + "\n").encode()


def mesh_tool(doc, meshes, tool):
    """The command line of a tool that writes only meshes, `meshes` mapping a mesh's name to
    what makes its parts; returns the exit code."""
    ap = argparse.ArgumentParser(description=doc.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--out", default=os.path.join(here, "..", "..", "assets"))
    ap.add_argument("--check", action="store_true", help="compare with the files instead of writing")
    args = ap.parse_args()
    files = {
        os.path.join("meshes", name + ".mesh.json"): mesh_text({"parts": make()})
        for name, make in meshes.items()
    }
    return write_or_check(args.out, files, args.check, tool)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--out", default=os.path.join(here, "..", "..", "assets"))
    ap.add_argument("--check", action="store_true", help="compare with the files instead of writing")
    args = ap.parse_args()
    files = {}
    for name, make in TEXTURES.items():
        files[os.path.join("textures", name + ".png")] = make().encode()
    for name, make in MESHES.items():
        files[os.path.join("meshes", name + ".mesh.json")] = mesh_text(make())
    return write_or_check(args.out, files, args.check, "generate.py")


if __name__ == "__main__":
    sys.exit(main())
