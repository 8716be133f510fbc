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
#   bottom right, lower left: chassis black; lower right: lamps.
ATLAS = {
    "paint": (0.0, 0.5, 1.0, 1.0),
    "glass": (0.0, 0.0, 0.5, 0.5),
    "chrome": (0.5, 0.25, 1.0, 0.5),
    "dark": (0.5, 0.0, 0.75, 0.25),
    "lamp": (0.75, 0.0, 1.0, 0.25),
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
            else:
                c = (1.0, 0.95, 0.75)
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
        P.append(part("box", (s * 1.0, 0.95, -4.62), (0.3, 0.15, 0.06), "lamp"))  # tail lamps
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


MESHES = {"brantic_truck": truck, "car": car, "tree": tree_mesh, "arrow": arrow}


def mesh_text(m):
    lines = ['{"format": 1, "parts": [']
    lines.append(",\n".join("  " + json.dumps(p, separators=(", ", ": ")) for p in m["parts"]))
    lines.append("]}")
    return ("\n".join(lines) + "\n").encode()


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
    bad = []
    for rel, data in sorted(files.items()):
        path = os.path.join(args.out, rel)
        if args.check:
            try:
                with open(path, "rb") as f:
                    same = f.read() == data
            except OSError:
                same = False
            if not same:
                bad.append(rel)
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
    if bad:
        print("generate.py: differs from what the tool writes: " + ", ".join(bad), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
