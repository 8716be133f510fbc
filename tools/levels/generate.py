#!/usr/bin/env python3
"""Generate the ten driving routes of the gameplay scene.

Each level is a road laid out as straights and arcs with a height profile. From it the tool
writes, per level N:

  assets/templates/RouteN.json      the road, its ground (a mesh collider), the waypoints the
                                    autopilot follows, buildings, trees and loose props
  assets/meshes/routeN_road.mesh.json, routeN_ground.mesh.json   what the window draws

and the shared prop templates (Cone, Barrel, FencePiece) and their meshes. The scene
(assets/scenes/3rd_Scene.json) instances RouteN in its LevelN group and puts the start points,
the loading bay and the delivery point where `--layout` prints them.

  python3 tools/levels/generate.py            rewrite the files
  python3 tools/levels/generate.py --check    compare them with what it would write
  python3 tools/levels/generate.py --layout   print the per-level positions for the scene
"""

import argparse
import json
import math
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from generated_files import write_or_check  # noqa: E402

ROAD_HALF = 4.5  # m: two lanes, the road texture's edge lines
SHOULDER = 2.5  # m of level verge beside the road
BANK = 3.0  # run per metre of height of an embankment
STEP = 5.0  # m between cross-sections
LEVEL_SPACING = 400.0  # m between the levels' start points along x

# Segments: ("S", length, rise) a straight; ("L"|"R", radius, degrees, rise) an arc turning left
# or right; ("bay",) and ("delivery",) mark the loading bay and the delivery point at that
# station (on the road, on level ground); ("junction", side, length, degrees) a side road
# leaving there; ("place", name, side) a place built beside the road there.
LEVELS = {
    1: {  # a farm lane: two easy bends to the farm's yard, on to the village
        "theme": "farm",
        "segments": [
            ("S", 70, 0), ("place", "farmgate", "R"), ("S", 40, 0), ("R", 90, 25, 0),
            ("S", 30, 0), ("L", 90, 25, 0),
            ("S", 25, 0), ("place", "farm", "L"), ("bay",), ("S", 25, 0),
            ("S", 50, 0), ("L", 70, 35, 0), ("S", 30, 0), ("R", 70, 35, 0),
            ("S", 25, 0), ("place", "farmhouse", "R"), ("delivery",), ("S", 20, 0),
        ],
    },
    2: {  # a village: a bend over a low rise, a crossroads, the depot
        "theme": "village",
        "segments": [
            ("S", 60, 0), ("S", 60, 3), ("R", 80, 40, 0), ("S", 60, -3),
            ("S", 30, 0), ("junction", "L", 80, 90), ("junction", "R", 60, 90),
            ("S", 25, 0), ("place", "depot", "R"), ("bay",), ("S", 25, 0),
            ("S", 40, 0), ("L", 60, 60, 0), ("S", 50, 0), ("place", "houses", "L"),
            ("S", 40, 0), ("R", 90, 20, 0), ("S", 20, 0), ("place", "houses", "R"),
            ("S", 25, 0), ("place", "shop", "L"), ("delivery",), ("S", 20, 0),
        ],
    },
    3: {  # the town: streets with right-angle corners, the car park and the dealer
        "theme": "town",
        "segments": [
            ("S", 30, 0), ("S", 70, 0), ("place", "houses", "R"), ("place", "houses", "L"),
            ("S", 25, 0), ("place", "carpark", "L"), ("bay",), ("S", 25, 0),
            ("S", 60, 0), ("place", "houses", "R"), ("junction", "L", 70, 90),
            ("S", 40, 0), ("R", 30, 90, 0), ("S", 80, 0), ("place", "houses", "L"),
            ("place", "shop", "R"), ("S", 40, 0), ("L", 30, 90, 0), ("S", 70, 0),
            ("place", "houses", "R"), ("junction", "R", 60, 90), ("S", 50, 0),
            ("L", 40, 45, 0), ("S", 40, 0), ("R", 40, 45, 0), ("S", 40, 0),
            ("place", "houses", "L"), ("S", 25, 0), ("place", "dealer", "R"), ("delivery",),
            ("S", 20, 0),
        ],
    },
    4: {  # rolling hills: up over two crests to the hill farm
        "theme": "hills",
        "segments": [
            ("S", 50, 0), ("S", 80, 5), ("L", 80, 40, 2), ("S", 60, -3), ("S", 60, -4),
            ("R", 70, 50, 0), ("S", 30, 0),
            ("S", 25, 0), ("place", "farm", "R"), ("bay",), ("S", 25, 0),
            ("S", 40, 0), ("S", 70, 5), ("L", 90, 45, 2), ("S", 50, 0), ("S", 80, -5),
            ("R", 60, 45, -2), ("S", 40, 0), ("place", "houses", "L"),
            ("S", 25, 0), ("place", "barnyard", "L"), ("delivery",), ("S", 20, 0),
        ],
    },
    5: {  # the quarry: a climb past the village to the quarry floor, then down to the works
        "theme": "quarry",
        "segments": [
            ("S", 60, 0), ("place", "houses", "L"), ("S", 60, 0), ("R", 60, 70, 0),
            ("S", 100, 6), ("L", 70, 80, 2), ("S", 130, -8), ("place", "rocks", "R"),
            ("S", 25, 0), ("place", "quarry", "L"), ("bay",), ("S", 25, 0),
            ("S", 60, 0), ("R", 60, 90, 0), ("S", 100, 5), ("L", 80, 40, 0),
            ("S", 100, -5), ("junction", "R", 70, 90), ("S", 60, 0),
            ("S", 25, 0), ("place", "works", "R"), ("delivery",), ("S", 20, 0),
        ],
    },
    6: {  # the forest road: long bends through the woods to the sawmill and the yard
        "theme": "forest",
        "segments": [
            ("S", 80, 0), ("L", 70, 60, 2), ("S", 60, 2), ("R", 60, 90, 0), ("S", 80, 2),
            ("L", 80, 60, 0), ("S", 110, -6), ("place", "sawmill", "R"),
            ("S", 25, 0), ("bay",), ("S", 25, 0),
            ("S", 60, 0), ("R", 70, 70, 0), ("S", 100, 4), ("L", 60, 100, 2), ("S", 80, -3),
            ("R", 80, 60, -3), ("S", 80, 0), ("junction", "L", 70, 90), ("S", 60, 0),
            ("S", 25, 0), ("place", "yard", "L"), ("delivery",), ("S", 20, 0),
        ],
    },
    7: {  # to the port: through the town, down to the quay, containers to the cranes
        "theme": "port",
        "segments": [
            ("S", 80, 0), ("place", "houses", "R"), ("L", 80, 45, 0), ("S", 80, 0),
            ("place", "houses", "L"), ("junction", "R", 70, 90), ("S", 60, 4),
            ("R", 70, 80, 2), ("S", 100, -4), ("L", 60, 35, -2), ("S", 60, 0),
            ("S", 25, 0), ("place", "warehouse", "L"), ("bay",), ("S", 25, 0),
            ("S", 60, 0), ("R", 60, 45, 0), ("S", 60, 0), ("L", 60, 45, 0), ("S", 40, 0),
            ("R", 50, 90, 0), ("S", 120, 0), ("place", "containers", "L"),
            ("L", 60, 90, 0), ("S", 100, 0), ("place", "containers", "R"), ("R", 50, 60, 0),
            ("S", 80, 0), ("place", "cranes", "L"),
            ("S", 25, 0), ("place", "quay", "L"), ("delivery",), ("S", 20, 0),
        ],
    },
    8: {  # the works: out of town, over the ridge, past the tanks to the factory
        "theme": "industrial",
        "segments": [
            ("S", 60, 0), ("place", "houses", "L"), ("R", 60, 90, 0), ("S", 80, 0),
            ("place", "houses", "R"), ("junction", "L", 60, 90), ("S", 80, 0),
            ("L", 80, 60, 2), ("S", 120, 6), ("R", 90, 40, 1), ("S", 120, -7),
            ("L", 70, 60, -2), ("S", 60, 0), ("place", "tanks", "R"),
            ("S", 25, 0), ("place", "warehouse", "L"), ("bay",), ("S", 25, 0),
            ("S", 80, 0), ("R", 80, 80, 0), ("S", 100, 4), ("L", 60, 120, 3), ("S", 120, -5),
            ("R", 80, 60, -2), ("S", 60, 0), ("place", "tanks", "L"), ("junction", "R", 60, 90),
            ("S", 80, 0), ("S", 25, 0), ("place", "factory", "R"), ("delivery",), ("S", 20, 0),
        ],
    },
    9: {  # the mountain pass: a long climb in bends to the quarry, down to the far valley
        "theme": "quarry",
        "segments": [
            ("S", 80, 0), ("R", 70, 50, 2), ("S", 100, 5), ("L", 50, 130, 4), ("S", 100, 5),
            ("R", 50, 130, 4), ("S", 100, 0), ("L", 70, 50, 0), ("S", 40, 0),
            ("place", "rocks", "L"),
            ("S", 25, 0), ("place", "quarry", "R"), ("bay",), ("S", 25, 0),
            ("S", 60, 0), ("R", 80, 60, 0), ("S", 120, -5), ("L", 60, 120, -3), ("S", 120, -5),
            ("R", 70, 90, -2), ("S", 120, -4), ("L", 80, 50, -1), ("S", 80, 0),
            ("place", "houses", "R"), ("junction", "L", 60, 90), ("S", 60, 0),
            ("S", 25, 0), ("place", "works", "L"), ("delivery",), ("S", 20, 0),
        ],
    },
    10: {  # the long haul: farm, hills and town to the port
        "theme": "port",
        "segments": [
            ("S", 60, 0), ("place", "farmgate", "L"), ("S", 60, 0), ("L", 90, 50, 0),
            ("S", 100, 5), ("R", 80, 60, 0), ("S", 100, -5), ("S", 40, 0),
            ("place", "farm", "R"),
            ("S", 25, 0), ("place", "barnyard", "L"), ("bay",), ("S", 25, 0),
            ("S", 80, 0), ("R", 80, 70, 0), ("S", 120, 6), ("L", 60, 110, 3), ("S", 120, -6),
            ("R", 70, 60, -3), ("S", 80, 0), ("place", "houses", "L"), ("place", "houses", "R"),
            ("junction", "L", 70, 90), ("S", 80, 0), ("place", "shop", "R"), ("L", 50, 90, 0),
            ("S", 100, 0), ("place", "houses", "L"), ("junction", "R", 60, 90), ("S", 60, 0),
            ("R", 60, 60, 0), ("S", 120, 3), ("L", 70, 80, 0), ("S", 120, -3),
            ("place", "containers", "R"), ("R", 60, 90, 0), ("S", 100, 0),
            ("place", "cranes", "L"), ("place", "containers", "R"),
            ("S", 25, 0), ("place", "quay", "L"), ("delivery",), ("S", 20, 0),
        ],
    },
}


def r3(v):
    return round(v, 3) + 0.0


def r2(v):
    return round(v, 2) + 0.0


class Route:
    """The road's centre line sampled every STEP metres: position (x, z), heading (degrees,
    0 = +z, positive turns right) and height."""

    def __init__(self, level):
        spec = LEVELS[level]
        self.level = level
        self.theme = spec["theme"]
        x, z, yaw = (level - 1) * LEVEL_SPACING, -20.0, 0.0
        self.start = ((level - 1) * LEVEL_SPACING, 0.0)
        s = 0.0
        pts = [(x, z, yaw, s)]
        rises = [(0.0, 0.0)]  # (station, cumulative rise) breakpoints
        self.marks = {}
        self.junctions = []
        self.places = []
        h = 0.0
        for seg in spec["segments"]:
            kind = seg[0]
            if kind in ("bay", "delivery"):
                self.marks[kind] = s
                continue
            if kind == "junction":
                self.junctions.append((s, seg[1], seg[2], seg[3]))
                continue
            if kind == "place":
                self.places.append((s, seg[1], seg[2]))
                continue
            if kind == "S":
                length, rise = seg[1], seg[2]
                n = max(1, int(math.ceil(length / STEP)))
                for i in range(1, n + 1):
                    d = length * i / n
                    pts.append((x + math.sin(math.radians(yaw)) * d,
                                z + math.cos(math.radians(yaw)) * d, yaw, s + d))
                x += math.sin(math.radians(yaw)) * length
                z += math.cos(math.radians(yaw)) * length
            else:
                radius, degrees, rise = seg[1], seg[2], seg[3]
                sign = 1 if kind == "R" else -1
                length = radius * math.radians(degrees)
                # centre of the arc, to the turning side
                cx = x + math.cos(math.radians(yaw)) * radius * sign
                cz = z - math.sin(math.radians(yaw)) * radius * sign
                n = max(2, int(math.ceil(length / STEP)))
                for i in range(1, n + 1):
                    a = yaw + sign * degrees * i / n
                    px = cx - math.cos(math.radians(a)) * radius * sign
                    pz = cz + math.sin(math.radians(a)) * radius * sign
                    pts.append((px, pz, a, s + length * i / n))
                yaw += sign * degrees
                x, z = pts[-1][0], pts[-1][1]
            s += length
            h += rise
            rises.append((s, h))
        self.length = s
        # Heights: the rises joined by straight grades, then eased so grades change gently.
        def raw(st):
            for (s0, h0), (s1, h1) in zip(rises, rises[1:]):
                if st <= s1:
                    return h0 + (h1 - h0) * (st - s0) / max(s1 - s0, 1e-9)
            return rises[-1][1]

        window = 30.0
        self.points = []
        for (px, pz, a, st) in pts:
            acc, k = 0.0, 0
            for i in range(-6, 7):
                acc += raw(min(max(st + window * i / 12, 0), s))
                k += 1
            self.points.append((px, pz, a, st, max(acc / k, 0.0)))

    def at(self, st):
        """Position (x, z), heading and height at a station."""
        p = self.points
        for a, b in zip(p, p[1:]):
            if st <= b[3]:
                t = (st - a[3]) / max(b[3] - a[3], 1e-9)
                ya = a[2] + (b[2] - a[2]) * t
                return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, ya,
                        a[4] + (b[4] - a[4]) * t)
        return p[-1][0], p[-1][1], p[-1][2], p[-1][4]

    def distance(self, x, z):
        """Horizontal distance from the centre line."""
        return self.nearest(x, z)[0]

    def ground(self, x, z):
        """Height of the ground there: the road's embankment, or the plain."""
        d, h = self.nearest(x, z)
        return max(0.0, h - max(0.0, d - ROAD_HALF - SHOULDER) / BANK)

    def nearest(self, x, z):
        """Horizontal distance from the centre line and the road's height there."""
        best, height = 1e9, 0.0
        p = self.points
        for a, b in zip(p, p[1:]):
            dx, dz = b[0] - a[0], b[1] - a[1]
            ll = dx * dx + dz * dz
            t = 0 if ll == 0 else max(0, min(1, ((x - a[0]) * dx + (z - a[1]) * dz) / ll))
            ex, ez = a[0] + dx * t - x, a[1] + dz * t - z
            if ex * ex + ez * ez < best:
                best, height = ex * ex + ez * ez, a[4] + (b[4] - a[4]) * t
        return math.sqrt(best), height


def fwd(yaw):
    return math.sin(math.radians(yaw)), math.cos(math.radians(yaw))


def right(yaw):
    return math.cos(math.radians(yaw)), -math.sin(math.radians(yaw))


class Mesh:
    def __init__(self):
        self.pos, self.uv, self.tri = [], [], []

    def add(self, p, uv=(0, 0)):
        self.pos.append(p)
        self.uv.append(uv)
        return len(self.pos) - 1

    def quad(self, a, b, c, d):
        """a, b along the near edge left to right, c, d the far edge left to right."""
        self.tri += [a, c, b, b, c, d]

    def normals(self):
        acc = [[0.0, 0.0, 0.0] for _ in self.pos]
        for i in range(0, len(self.tri), 3):
            a, b, c = (self.pos[j] for j in self.tri[i:i + 3])
            u = [b[k] - a[k] for k in range(3)]
            v = [c[k] - a[k] for k in range(3)]
            n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
            for j in self.tri[i:i + 3]:
                for k in range(3):
                    acc[j][k] += n[k]
        out = []
        for n in acc:
            ln = math.sqrt(sum(c * c for c in n)) or 1.0
            out.append([r3(c / ln) for c in n])
        return out

    def text(self):
        flat = lambda rows, f: [f(c) for row in rows for c in row]
        doc = {"format": 1,
               "positions": flat(self.pos, r2),
               "normals": flat(self.normals(), r3),
               "uvs": flat(self.uv, r3),
               "triangles": self.tri}
        return (json.dumps(doc, separators=(",", ":")) + "\n").encode()


def ribbon(route, mesh, half, lift, uv):
    """A strip along the route `half` wide each side, `lift` above the road."""
    prev = None
    for (x, z, yaw, st, h) in route.points:
        rx, rz = right(yaw)
        a = mesh.add((x - rx * half, h + lift, z - rz * half), uv(-half, st))
        b = mesh.add((x + rx * half, h + lift, z + rz * half), uv(half, st))
        if prev:
            mesh.quad(prev[0], prev[1], a, b)
        prev = (a, b)


def road_uv(lateral, st):
    # The texture's centre line lies on its side edges and a road's edge lines 4.5 m either side.
    return (1.0 + lateral / 10.0, st / 10.0)


def ground_mesh(route):
    """The road bed with its verges and, where the road is raised, embankments down to the
    plain; the part that wheels and feet stand on."""
    m = Mesh()
    prev = None
    flat = ROAD_HALF + SHOULDER
    for (x, z, yaw, st, h) in route.points:
        rx, rz = right(yaw)
        run = flat + BANK * h + 0.5
        row = []
        for lat, y in ((-run, -0.05), (-flat, h), (flat, h), (run, -0.05)):
            row.append(m.add((x + rx * lat, y, z + rz * lat)))
        if prev:
            for k in range(3):
                m.quad(prev[k], prev[k + 1], row[k], row[k + 1])
        prev = row
    return m


def side_road_mesh(route, m):
    for (st, side, length, degrees) in route.junctions:
        x, z, yaw, h = route.at(st)
        a = yaw + (degrees if side == "R" else -degrees)
        fx, fz = fwd(a)
        rx, rz = right(a)
        prev = None
        n = int(length / STEP)
        for i in range(n + 1):
            d = ROAD_HALF + length * i / n
            cx, cz = x + fx * d, z + fz * d
            l = m.add((cx - rx * ROAD_HALF, h + 0.015, cz - rz * ROAD_HALF), road_uv(-ROAD_HALF, d))
            r = m.add((cx + rx * ROAD_HALF, h + 0.015, cz + rz * ROAD_HALF), road_uv(ROAD_HALF, d))
            if prev:
                m.quad(prev[0], prev[1], l, r)
            prev = (l, r)


# ---- scenery -----------------------------------------------------------------------------

class Scenery:
    def __init__(self, route):
        self.route = route
        self.solids = []  # (name, position, yaw, size, material, collider)
        self.props = []  # (template, position, yaw)
        self.patches = []
        self.count = {}
        self.group = 0  # the place being built: its solids share one collider

    def name(self, base):
        self.count[base] = self.count.get(base, 0) + 1
        return "%s%d" % (base, self.count[base])

    def footprint_clear(self, x, z, yaw, size):
        rx, rz = right(yaw)
        fx, fz = fwd(yaw)
        for i in range(5):
            for j in range(5):
                a, b = (i / 4 - 0.5) * size[0], (j / 4 - 0.5) * size[2]
                if self.route.distance(x + rx * a + fx * b, z + rz * a + fz * b) < \
                        ROAD_HALF + SHOULDER + 1.5:
                    return False
        return True

    def box(self, base, x, y, z, yaw, size, material, collider=True, mesh="box", check=True,
            lift=True):
        ry = yaw if not isinstance(yaw, tuple) else yaw[1]
        if check and not self.footprint_clear(x, z, ry, size):
            return False
        if lift:
            y += self.route.ground(x, z)
        self.solids.append((self.name(base), (x, y, z), yaw, size, material, collider, mesh,
                            self.group))
        return True

    def prop(self, template, x, z, yaw, y):
        self.props.append((template, (x, y, z), yaw))


def local(route, st, side, across, along=0.0):
    """World (x, z), heading and road height at `across` m to a side of station st."""
    x, z, yaw, h = route.at(st)
    rx, rz = right(yaw)
    fx, fz = fwd(yaw)
    sgn = 1 if side == "R" else -1
    return x + rx * across * sgn + fx * along, z + rz * across * sgn + fz * along, yaw, h


def house(sc, x, z, yaw, wall, w=8, d=10, hgt=5):
    if not sc.box("House", x, hgt / 2, z, yaw, (w, hgt, d), wall):
        return
    # a pitched roof: two boards leaning on the ridge
    rx, rz = right(yaw)
    for s in (-1, 1):
        sc.box("Roof", x + rx * s * w / 4, hgt + 1.0, z + rz * s * w / 4, (0, yaw, -s * 28),
               (w / 2 + 0.6, 0.3, d + 0.6), "RoofTiles", collider=False, check=False)


def place(sc, st, kind, side):
    r = sc.route
    walls = ["HouseWhite", "HouseCream", "HouseBrick"]
    if kind == "houses":
        for i, along in enumerate((-30, -12, 6, 24)):
            x, z, yaw, h = local(r, st, side, 16, along)
            house(sc, x, z, yaw, walls[(i + int(st)) % 3])
    elif kind in ("farm", "barnyard"):
        x, z, yaw, h = local(r, st, side, 26, 0)
        sc.box("Barn", x, 4.5, z, yaw, (14, 9, 22), "BarnRed")
        x2, z2, _, _ = local(r, st, side, 26, 20)
        sc.box("Silo", x2, 7, z2, 0, (5, 14, 5), "Silo", mesh="cylinder")
        for i in range(6):
            x3, z3, _, _ = local(r, st, side, 12 + (i % 2) * 1.4, -24 + i * 2.5)
            sc.box("HayBale", x3, 0.7, z3, yaw, (1.4, 1.4, 1.4), "Hay", mesh="cylinder")
        fence_line(sc, st - 40, st + 40, side, 8.5)
    elif kind == "farmhouse":
        x, z, yaw, h = local(r, st, side, 20, 0)
        house(sc, x, z, yaw, "HouseCream", 10, 12, 6)
        fence_line(sc, st - 30, st + 30, side, 8.5)
    elif kind == "farmgate":
        fence_line(sc, st - 40, st + 40, side, 8.0, props=True)
    elif kind in ("depot", "warehouse", "works", "sawmill", "factory", "yard", "shop", "dealer",
                  "carpark"):
        size = {"depot": (20, 8, 30), "warehouse": (24, 10, 40), "works": (22, 9, 30),
                "sawmill": (16, 8, 26), "factory": (30, 12, 44), "yard": (18, 7, 24),
                "shop": (12, 6, 14), "dealer": (18, 6, 24), "carpark": (10, 3, 10)}[kind]
        mat = {"sawmill": "Planks", "shop": "HouseBrick", "dealer": "Glass",
               "carpark": "Concrete"}.get(kind, "Shed")
        x, z, yaw, h = local(r, st, side, 10 + size[0] / 2 + 4, 0)
        sc.box(kind.capitalize(), x, size[1] / 2, z, yaw, size, mat)
        if kind == "sawmill":
            for i in range(5):
                x2, z2, _, _ = local(r, st, side, 12, 18 + i * 1.2)
                sc.box("Log", x2, 0.5 + (i % 2) * 0.8, z2, (90, yaw + 90, 0), (1, 8, 1), "Planks",
                       collider=False, mesh="cylinder")
        cones(sc, st, side, 6.8)
    elif kind in ("quarry", "rocks"):
        for i, (ac, al, s) in enumerate(((24, -20, 10), (30, 4, 14), (22, 26, 8), (40, -8, 16))):
            x, z, yaw, h = local(r, st, side, ac, al)
            sc.box("Rock", x, s * 0.3, z, yaw + i * 37, (s, s * 0.7, s * 0.9), "Rock",
                   mesh="lowsphere")
        if kind == "quarry":
            x, z, yaw, h = local(r, st, side, 16, -30)
            sc.box("Hopper", x, 4, z, yaw, (6, 8, 6), "Rust")
            for i in range(8):
                x2, z2, _, _ = local(r, st, side, 6.5, -28 + i * 7)
                sc.prop("Barrel", x2, z2, 0, r.at(st)[3] + 0.5)
    elif kind == "tanks":
        for i in range(3):
            x, z, yaw, h = local(r, st, side, 24, -24 + i * 16)
            sc.box("Tank", x, 6, z, 0, (12, 12, 12), "Steel", mesh="cylinder")
        barrels(sc, st, side)
    elif kind == "containers":
        colours = ["ContainerRed", "ContainerBlue", "ContainerGreen", "ContainerOrange"]
        for row in range(2):
            for i in range(6):
                x, z, yaw, h = local(r, st, side, 16 + row * 3.2, -36 + i * 13)
                if not sc.footprint_clear(x, z, yaw, (2.5, 0, 12)):
                    continue
                for lvl in range((i + row) % 3 + 1):
                    sc.box("Container", x, 1.3 + lvl * 2.6, z, yaw, (2.5, 2.6, 12),
                           colours[(i + row + lvl) % 4], check=False)
        crates(sc, st, side)
    elif kind == "cranes":
        for i in range(2):
            x, z, yaw, h = local(r, st, side, 24, -20 + i * 40)
            fx, fz = fwd(yaw)
            rx, rz = right(yaw)
            sgn = 1 if side == "R" else -1
            if not sc.footprint_clear(x, z, yaw, (9, 0, 11)):
                continue
            for a in (-5, 5):
                for b in (-4, 4):
                    sc.box("CraneLeg", x + fx * a + rx * b * sgn, 12, z + fz * a + rz * b * sgn,
                           yaw, (1, 24, 1), "CraneYellow", check=False)
            sc.box("CraneBoom", x + rx * sgn * 8, 25, z + rz * sgn * 8, yaw + 90, (40, 2, 2),
                   "CraneYellow", collider=False, check=False)
    elif kind == "quay":
        x, z, yaw, h = local(r, st, side, 40, 0)
        sc.box("Water", x, -0.3, z, yaw, (50, 0.2, 160), "Water", collider=False, check=False,
               lift=False)
        x, z, yaw, h = local(r, st, side, 14, 0)
        sc.box("QuayEdge", x, 0.4, z, yaw, (1.0, 0.8, 150), "Concrete")
        crates(sc, st, side)


def fence_line(sc, s0, s1, side, across, props=False):
    r = sc.route
    st = max(s0, 0)
    i = 0
    while st < min(s1, r.length):
        x, z, yaw, h = local(r, st, side, across)
        if props:
            sc.prop("FencePiece", x, z, yaw, r.ground(x, z) + 0.55)
        else:
            sc.box("Fence", x, 0.55, z, yaw, (0.15, 1.1, 2.9), "Planks", check=False)
        st += 3.6 if props else 3.0
        i += 1


def cones(sc, st, side, across):
    r = sc.route
    for i in range(6):
        x, z, yaw, h = local(r, st, side, across, -25 + i * 4)
        sc.prop("Cone", x, z, 0, h + 0.35)


def barrels(sc, st, side):
    r = sc.route
    for i in range(6):
        x, z, yaw, h = local(r, st, side, 6.8, -12 + i * 4)
        sc.prop("Barrel", x, z, 0, h + 0.5)


def crates(sc, st, side):
    r = sc.route
    for i in range(5):
        x, z, yaw, h = local(r, st, side, 7.0, -16 + i * 7)
        sc.prop("Crate", x, z, yaw, h + 0.5)


def scenery(route):
    sc = Scenery(route)
    for k, (st, kind, side) in enumerate(route.places):
        sc.group = k + 1
        place(sc, st, kind, side)
    # cones round each yard's apron, barrels at the junctions
    for key in ("bay", "delivery"):
        st = route.marks[key]
        x, z, yaw, h = route.at(st)
        sc.box("Apron", x, h + 0.02, z, yaw, (15, 1, 34), "Concrete", collider=False,
               mesh="plane", check=False, lift=False)
        for side in ("L", "R"):
            for along in (-11, 11):
                x, z, yaw, h = local(route, st, side, 6.5, along)
                sc.prop("Cone", x, z, 0, h + 0.35)
    for (st, side, length, degrees) in route.junctions:
        other = "L" if side == "R" else "R"
        for along in (-14, 14):
            x, z, yaw, h = local(route, st, other, 6.5, along)
            sc.prop("Barrel", x, z, 0, h + 0.5)
    # trees in copses beyond the verges, never on the road
    dense = route.theme == "forest"
    st = 0.0
    k = 0
    while st < route.length:
        for side in ("L", "R"):
            for across in ((40, 80) if dense else (50,)):
                x, z, yaw, h = local(route, st, side, across)
                d, hh = route.nearest(x, z)
                if d > 28 + ROAD_HALF + SHOULDER + 2 + BANK * hh:
                    k += 1
                    sc.patches.append((x, z, k))
        st += 60 if dense else 90
    return sc


def euler(rot):
    if isinstance(rot, tuple):
        return [r2(c) for c in rot]
    return [0, r2(rot), 0]


GROUND_PART = 40  # cross-sections in one stretch of the ground's collider


def raised_stretches(route):
    """Runs of cross-sections (first, last) where the road is off the plain, a section more on
    each side, at most GROUND_PART long."""
    up = [p[4] > 0.001 for p in route.points]
    n = len(up)
    raised = [any(up[max(i - 1, 0):i + 2]) for i in range(n)]
    out, i = [], 0
    while i < n - 1:
        if not (raised[i] and raised[i + 1]):
            i += 1
            continue
        j = i
        while j + 1 < n and raised[j + 1] and j - i < GROUND_PART:
            j += 1
        out.append((i, j))
        i = j
    return out


def ground_part_triangles(first, last):
    """The triangles of ground_mesh's rows first..last, numbered from the first row."""
    tris = []
    for row in range(first, last):
        base = (row - first) * 4
        for k in range(3):
            a, b, c, d = base + k, base + k + 1, base + 4 + k, base + 4 + k + 1
            tris += [a, c, b, b, c, d]
    return tris


def box_triangles(verts, tris, centre, yaw, size):
    """A box turned about y, as twelve triangles."""
    base = len(verts)
    rx, rz = right(yaw)
    fx, fz = fwd(yaw)
    for i in (-0.5, 0.5):
        for j in (-0.5, 0.5):
            for k in (-0.5, 0.5):
                a, b, c = i * size[0], j * size[1], k * size[2]
                verts.append((centre[0] + rx * a + fx * c, centre[1] + b,
                              centre[2] + rz * a + fz * c))
    for quad in ((0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4),
                 (1, 5, 7, 3)):
        q = [base + v for v in quad]
        tris += [q[0], q[1], q[2], q[0], q[2], q[3]]


def template(route, sc, ground, meshes):
    level = route.level
    children = []
    children.append({"name": "Road", "components": [
        {"type": "MeshRenderer", "mesh": "route%d_road" % level, "material": "RouteRoad"}]})
    # The ground's collider where the road leaves the plain (whose box the scene has), in
    # stretches, so a wheel's ray or a body meets a small one.
    parts = []
    for k, (first, last) in enumerate(raised_stretches(route)):
        verts = [[r2(c) for c in p] for p in ground.pos[first * 4:(last + 1) * 4]]
        tris = ground_part_triangles(first, last)
        parts.append({"name": "Part%d" % (k + 1), "layer": "Terrain", "components": [
            {"type": "Collider", "shape": "Mesh", "vertices": verts, "triangles": tris}]})
    children.append({"name": "Ground", "layer": "Terrain", "components": [
        {"type": "MeshRenderer", "mesh": "route%d_ground" % level, "material": "Grass"}],
        "children": parts})
    way = [[r2(x), r2(h), r2(z)] for (x, z, yaw, st, h) in route.points[::2]]
    if route.points[-1][3] != route.points[::2][-1][3]:
        x, z, yaw, st, h = route.points[-1]
        way.append([r2(x), r2(h), r2(z)])
    children.append({"name": "Waypoints", "components": [{"type": "DrivingRoute", "points": way}]})
    # The boxes of each place's buildings in one static collider: few objects for the world to
    # keep, each small enough that a ray far from it passes it by.
    # What the window draws of them: one mesh of built-in shapes per material.
    solids, groups, looks = [], {}, {}
    for (name, (x, y, z), yaw, size, mat, collider, mesh, group) in sc.solids:
        if collider:
            verts, tris = groups.setdefault(group, ([], []))
            box_triangles(verts, tris, (r2(x), r2(y), r2(z)), r2(yaw), [r2(c) for c in size])
        looks.setdefault(mat, []).append(
            {"mesh": mesh, "position": [r2(x), r2(y), r2(z)], "rotation": euler(yaw),
             "scale": [r2(c) for c in size]})
    for mat, parts in sorted(looks.items()):
        name = "route%d_%s" % (level, mat.lower())
        meshes["meshes/%s.mesh.json" % name] = parts_text(parts)
        solids.append({"name": mat, "components": [
            {"type": "MeshRenderer", "mesh": name, "material": mat}]})
    for group, (verts, tris) in sorted(groups.items()):
        solids.append({"name": "Solid%d" % group, "components": [
            {"type": "Collider", "shape": "Mesh", "vertices": [[r2(c) for c in v] for v in verts],
             "triangles": tris}]})
    children.append({"name": "Buildings", "children": solids})
    props = []
    count = {}
    for (tmpl, (x, y, z), yaw) in sc.props:
        count[tmpl] = count.get(tmpl, 0) + 1
        entry = {"template": tmpl, "name": "%s%d" % (tmpl, count[tmpl]),
                 "position": [r2(x), r2(y), r2(z)], "rotation": [0, r2(yaw), 0]}
        if tmpl == "Crate":  # its trigger off the ground, as the other props' are
            entry["components"] = [
                {"type": "Collider", "center": [0, 0.2, 0], "size": [1, 1, 1]}]
        props.append(entry)
    children.append({"name": "Props", "children": props})
    trees = []
    for (x, z, k) in sc.patches:
        trees.append({"name": "Copse%d" % k, "position": [r2(x), 0, r2(z)], "components": [
            {"type": "MeshScatter", "mesh": "tree", "material": "Tree", "count": 12,
             "area": [40, 0, 40], "clearWidth": 0, "seed": level * 1000 + k}]})
    children.append({"name": "Trees", "children": trees})
    doc = {"format": 1, "name": "Route%d" % level, "children": children}
    return doc


def template_text(doc):
    """One child per line group, the big collider arrays on single lines."""
    return (json.dumps(doc, separators=(", ", ": "), indent=None) + "\n").encode()


# ---- props ---------------------------------------------------------------------------------

def prop_template(name, mass, size, centre, mesh, material, hull):
    # The trigger stands clear of the ground, so a prop at rest pairs with nothing but what
    # drives into it, and reaches up to a truck's chassis.
    return {"format": 1, "name": name, "tag": "Objects_", "components": [
        {"type": "Rigidbody", "mass": mass, "isKinematic": True},
        {"type": "MeshRenderer", "mesh": mesh, "material": material},
        {"type": "Collider", "shape": "Box", "center": centre, "size": size, "isTrigger": True},
        {"type": "Collider", "shape": "Mesh", "enabled": False, "convex": True,
         "vertices": hull}]}


def cylinder_hull(radius, half, n=8, top=None):
    top = radius if top is None else top
    pts = []
    for i in range(n):
        a = 2 * math.pi * i / n
        pts.append([r3(math.cos(a) * radius), -half, r3(math.sin(a) * radius)])
        pts.append([r3(math.cos(a) * top), half, r3(math.sin(a) * top)])
    return pts


def parts_text(parts):
    lines = ['{"format": 1, "parts": [']
    lines.append(",\n".join("  " + json.dumps(p, separators=(", ", ": ")) for p in parts))
    lines.append("]}")
    return ("\n".join(lines) + "\n").encode()


def cone_mesh():
    parts = [{"mesh": "box", "position": [0, -0.33, 0], "scale": [0.5, 0.04, 0.5]}]
    for i in range(5):
        w = 0.36 - i * 0.06
        parts.append({"mesh": "lowcylinder", "position": [0, -0.25 + i * 0.12, 0],
                      "scale": [w, 0.12, w]})
    return parts


def barrel_mesh():
    return [{"mesh": "lowcylinder", "position": [0, 0, 0], "scale": [0.6, 0.9, 0.6]},
            {"mesh": "lowcylinder", "position": [0, 0.2, 0], "scale": [0.64, 0.05, 0.64]},
            {"mesh": "lowcylinder", "position": [0, -0.2, 0], "scale": [0.64, 0.05, 0.64]}]


def fence_mesh():
    return [{"mesh": "box", "position": [0, 0, -1.35], "scale": [0.12, 1.1, 0.12]},
            {"mesh": "box", "position": [0, 0, 1.35], "scale": [0.12, 1.1, 0.12]},
            {"mesh": "box", "position": [0, 0.3, 0], "scale": [0.06, 0.16, 2.9]},
            {"mesh": "box", "position": [0, -0.15, 0], "scale": [0.06, 0.16, 2.9]}]


def prop_files():
    files = {}
    files["templates/Cone.json"] = prop_template(
        "Cone", 4, [0.5, 1.0, 0.5], [0, 0.35, 0], "prop_cone", "ConeOrange",
        cylinder_hull(0.25, 0.35, 8, 0.06))
    files["templates/Barrel.json"] = prop_template(
        "Barrel", 30, [0.6, 1.0, 0.6], [0, 0.3, 0], "prop_barrel", "BarrelBlue",
        cylinder_hull(0.3, 0.45))
    files["templates/FencePiece.json"] = prop_template(
        "FencePiece", 15, [0.2, 0.85, 2.9], [0, 0.12, 0], "prop_fence", "Planks",
        [[x, y, z] for x in (-0.06, 0.06) for y in (-0.55, 0.55) for z in (-1.4, 1.4)])
    out = {k: (json.dumps(v, separators=(", ", ": ")) + "\n").encode() for k, v in files.items()}
    out["meshes/prop_cone.mesh.json"] = parts_text(cone_mesh())
    out["meshes/prop_barrel.mesh.json"] = parts_text(barrel_mesh())
    out["meshes/prop_fence.mesh.json"] = parts_text(fence_mesh())
    return out


def level_files(level):
    route = Route(level)
    sc = scenery(route)
    ground = ground_mesh(route)
    road = Mesh()
    ribbon(route, road, ROAD_HALF, 0.03, road_uv)
    side_road_mesh(route, road)
    files = {
        "meshes/route%d_road.mesh.json" % level: road.text(),
        "meshes/route%d_ground.mesh.json" % level: ground.text(),
    }
    files["templates/Route%d.json" % level] = template_text(template(route, sc, ground, files))
    return route, files


def layout(route):
    """The scene's positions for a level: start points, bay, delivery."""
    out = {}
    for key in ("bay", "delivery"):
        x, z, yaw, h = route.at(route.marks[key])
        out[key] = {"position": [r2(x), r2(h + 1.5), r2(z)], "rotation": [0, r2(yaw % 360), 0]}
    sx, sz = route.start
    out["truck"] = {"position": [r2(sx), 0.1, r2(sz)]}
    out["driver"] = {"position": [r2(sx - 6), 0, r2(sz - 4)]}
    xs = [p[0] for p in route.points]
    zs = [p[1] for p in route.points]
    out["bounds"] = [r2(min(xs)), r2(min(zs)), r2(max(xs)), r2(max(zs))]
    out["lengths"] = [round(route.marks["bay"] - 20), round(route.marks["delivery"] - route.marks["bay"])]
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--out", default=os.path.join(here, "..", "..", "assets"))
    ap.add_argument("--check", action="store_true", help="compare with the files instead of writing")
    ap.add_argument("--layout", action="store_true", help="print the scene's positions per level")
    args = ap.parse_args()
    files = prop_files()
    layouts = {}
    for level in LEVELS:
        route, f = level_files(level)
        files.update(f)
        layouts[level] = layout(route)
    if args.layout:
        print(json.dumps(layouts, indent=1))
        return 0
    return write_or_check(args.out, files, args.check, "generate.py")


if __name__ == "__main__":
    sys.exit(main())
