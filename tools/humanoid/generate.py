#!/usr/bin/env python3
"""Writes the humanoid's assets: the skeleton template, every clip and the controller.

    python3 tools/humanoid/generate.py            # write them under assets/
    python3 tools/humanoid/generate.py --check    # exit 1 if a written file differs
    python3 tools/humanoid/generate.py --figures  # print the feet's slide and reach per gait

The output depends on nothing but this folder, so it is the same on every run.
"""

import argparse
import json
import math
import os
import sys

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import ragdoll  # noqa: E402
import rig  # noqa: E402
from clips import CLIPS, Gait  # noqa: E402
from controller import controller  # noqa: E402
from motion import solve  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
FPS = 60
ANGLE_TOLERANCE = 0.05  # degrees a dropped key may be off its linear interpolation
POSITION_TOLERANCE = 0.0005  # metres


def num(v, places):
    r = round(v, places)
    if r == 0:
        return 0  # no "-0.0"
    if r == int(r):
        return int(r)
    return r


def vec(v, places):
    return [num(c, places) for c in v]


# --- clips ---


def sample_times(length):
    n = max(1, int(math.ceil(length * FPS - 1e-9)))
    return [length * i / n for i in range(n + 1)]


def reduce_keys(times, values, tolerance):
    """Keeps the fewest keys whose linear interpolation stays within tolerance of every sample."""
    keep = [0]
    i = 0
    while i < len(times) - 1:
        j = i + 1
        while j + 1 < len(times):
            k = j + 1
            ok = True
            for m in range(i + 1, k):
                u = (times[m] - times[i]) / (times[k] - times[i])
                for c in range(3):
                    v = values[i][c] + (values[k][c] - values[i][c]) * u
                    if abs(v - values[m][c]) > tolerance:
                        ok = False
                        break
                if not ok:
                    break
            if not ok:
                break
            j = k
        keep.append(j)
        i = j
    if all(max(abs(values[k][c] - values[0][c]) for k in range(len(values))) <= tolerance
           for c in range(3)):
        keep = [0]
    return keep


def unwrap(values):
    """Euler angles without jumps of 360 between samples, so keys interpolate the short way."""
    out = [list(values[0])]
    for v in values[1:]:
        prev = out[-1]
        row = []
        for c in range(3):
            x = v[c]
            while x - prev[c] > 180:
                x -= 360
            while x - prev[c] < -180:
                x += 360
            row.append(x)
        out.append(row)
    return out


def wrap(values):
    return [[rig.wrap180(c) for c in v] for v in values]


def bake(clip):
    times = sample_times(clip.length)
    poses = [solve(clip.motion(t)) for t in times]
    bones = {}
    names = clip.bones if clip.bones is not None else rig.BONE_NAMES
    for bone in names:
        rot = [p.get(bone, {}).get("rot", (0.0, 0.0, 0.0)) for p in poses]
        rot = wrap(unwrap(rot))
        channels = {}
        if any(abs(c) > ANGLE_TOLERANCE for v in rot for c in v):
            keys = reduce_keys(times, unwrap(rot), ANGLE_TOLERANCE)
            channels["rotation"] = [[num(times[k], 4), vec(rot[k], 2)] for k in keys]
        if bone == "Hips":
            pos = [p["Hips"].get("pos", (0.0, 0.0, 0.0)) for p in poses]
            if any(abs(c) > POSITION_TOLERANCE for v in pos for c in v):
                keys = reduce_keys(times, pos, POSITION_TOLERANCE)
                channels["position"] = [[num(times[k], 4), vec(pos[k], 4)] for k in keys]
        if channels:
            bones[bone] = channels
    out = {"format": 1, "length": num(clip.length, 4), "loop": clip.loop, "bones": bones}
    if clip.root:
        root = {}
        if "position" in clip.root:
            root["position"] = [[num(t, 4), vec(p, 4)] for t, p in clip.root["position"]]
        if "rotation" in clip.root:
            root["rotation"] = [[num(t, 4), num(y, 2)] for t, y in clip.root["rotation"]]
        out["root"] = root
    if clip.events:
        out["events"] = [{"time": num(t, 4), "function": f} for t, f in clip.events]
    return out


def clip_text(data):
    """One line per curve, so a change reads as a change of the bone it touches."""
    lines = ["{", '  "format": 1,', '  "length": %s,' % json.dumps(data["length"]),
             '  "loop": %s,' % json.dumps(data["loop"]), '  "bones": {']
    bone_lines = []
    for bone, channels in data["bones"].items():
        parts = ['"%s": %s' % (ch, json.dumps(keys, separators=(",", ":")))
                 for ch, keys in channels.items()]
        bone_lines.append('    "%s": {\n      %s\n    }' % (bone, ",\n      ".join(parts)))
    lines.append(",\n".join(bone_lines))
    tail = ["  }"]
    if "root" in data:
        tail.append('  "root": %s' % json.dumps(data["root"], separators=(",", ":")))
    if "events" in data:
        tail.append('  "events": %s' % json.dumps(data["events"], separators=(", ", ": ")))
    lines.append(",\n".join(tail))
    lines.append("}")
    return "\n".join(lines) + "\n"


# --- template ---


def bone_object(name):
    obj = {"name": name, "position": vec(rig.OFFSET[name], 4)}
    children = []
    for shape, mesh, centre, size, material in rig.SHAPES.get(name, []):
        children.append({"name": shape, "position": vec(centre, 4), "scale": vec(size, 4),
                         "components": [{"type": "MeshRenderer", "mesh": mesh,
                                         "material": material}]})
    for child, parent, _ in rig.BONES:
        if parent == name:
            children.append(bone_object(child))
    if children:
        obj["children"] = children
    return obj


def template():
    return {"format": 1, "name": "Humanoid",
            "components": [{"type": "Animator", "controller": "Humanoid"}],
            "children": [bone_object("Hips")]}


def template_text(data):
    def obj_text(o, indent):
        pad = " " * indent
        head = []
        for key in ("name", "position", "scale"):
            if key in o:
                head.append('"%s": %s' % (key, json.dumps(o[key], separators=(", ", ": "))))
        if "components" in o:
            head.append('"components": %s' % json.dumps(o["components"],
                                                        separators=(", ", ": ")))
        if "children" not in o:
            return pad + "{" + ", ".join(head) + "}"
        kids = ",\n".join(obj_text(c, indent + 2) for c in o["children"])
        return pad + "{" + ", ".join(head) + ', "children": [\n' + kids + "\n" + pad + "]}"

    top = dict(data)
    children = top.pop("children")
    lines = ["{", '  "format": 1,', '  "name": "Humanoid",',
             '  "components": %s,' % json.dumps(top["components"], separators=(", ", ": ")),
             '  "children": [', ",\n".join(obj_text(c, 4) for c in children), "  ]", "}"]
    return "\n".join(lines) + "\n"


def ragdoll_text(data):
    """A bone per line, then its parts one per line."""
    def obj_text(o, indent):
        pad = " " * indent
        head = ['"name": %s' % json.dumps(o["name"])]
        if "layer" in o:
            head.append('"layer": %s' % json.dumps(o["layer"]))
        parts = []
        if "components" in o:
            comps = ",\n".join(pad + "  " + json.dumps(c, separators=(", ", ": "))
                                for c in o["components"])
            parts.append('"components": [\n' + comps + "\n" + pad + "]")
        if "children" in o:
            kids = ",\n".join(obj_text(c, indent + 2) for c in o["children"])
            parts.append('"children": [\n' + kids + "\n" + pad + "]")
        return pad + "{" + ", ".join(head + parts) + "}"

    data = ragdoll.clean(data)
    lines = ["{", '  "format": 1,', '  "template": "Character",', '  "name": %s,'
             % json.dumps(data["name"]),
             '  "components": %s,' % json.dumps(data["components"], separators=(", ", ": ")),
             '  "children": [', ",\n".join(obj_text(c, 4) for c in data["children"]), "  ]",
             "}"]
    return "\n".join(lines) + "\n"


def controller_text(data):
    lines = ["{", '  "format": 1,',
             '  "parameters": %s,' % json.dumps(data["parameters"], separators=(", ", ": ")),
             '  "layers": [']
    layers = []
    for layer in data["layers"]:
        parts = []
        for key in ("name", "weight", "entry", "mask"):
            if key in layer:
                parts.append('      "%s": %s' % (key, json.dumps(layer[key])))
        states = ",\n".join("        " + json.dumps(s, separators=(", ", ": "))
                            for s in layer["states"])
        parts.append('      "states": [\n' + states + "\n      ]")
        trans = ",\n".join("        " + json.dumps(s, separators=(", ", ": "))
                           for s in layer["transitions"])
        parts.append('      "transitions": [\n' + trans + "\n      ]")
        layers.append("    {\n" + ",\n".join(parts) + "\n    }")
    lines.append(",\n".join(layers))
    lines += ["  ]", "}"]
    return "\n".join(lines) + "\n"


def outputs():
    files = {
        "assets/templates/Humanoid.json": template_text(template()),
        "assets/templates/RagdollCharacter.json": ragdoll_text(ragdoll.template()),
        "assets/animation/Humanoid.controller.json": controller_text(controller()),
    }
    for clip in CLIPS:
        files["assets/animation/clips/%s.clip.json" % clip.name] = clip_text(bake(clip))
    for text in files.values():
        json.loads(text)  # every file parses
    return files


# --- figures ---


def gait_figures():
    """Per gait: how far a planted foot slides and how far the leg falls short of its target."""
    rows = []
    for clip in CLIPS:
        motion = clip.motion
        gait = getattr(motion, "__self__", None)
        if not isinstance(gait, Gait):
            continue
        misses = []
        slide = 0.0
        for side, sign in (("Left", -1), ("Right", 1)):
            offset = 0.0 if side == "Left" else 0.5
            flat_start = gait.heel_phase if gait.heel else 0.0
            flat_end = gait.duty - (gait.toe_phase if gait.toe else 0.0)
            first = None
            steps = 40
            for i in range(steps + 1):
                p = flat_start + (flat_end - flat_start) * i / steps
                t = (p + offset) * gait.period
                pose = solve(motion(t), misses)
                root = gait.travel(t)
                foot = rig.world_pose(pose, root)[side + "Foot"][0]
                if first is None:
                    first = foot
                slide = max(slide, rig.length(rig.sub(foot, first)))
        for i in range(60):
            solve(motion(gait.period * i / 60), misses)
        rows.append((clip.name, slide, max(misses)))
    return rows


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--check", action="store_true")
    ap.add_argument("--figures", action="store_true")
    args = ap.parse_args()
    if args.figures:
        for name, slide, miss in gait_figures():
            print("%-16s flat-foot slide %.4f m, leg short of its target by at most %.4f m"
                  % (name, slide, miss))
        return 0
    stale = []
    for rel, text in sorted(outputs().items()):
        path = os.path.join(ROOT, rel)
        old = None
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                old = f.read()
        if old == text:
            continue
        if args.check:
            stale.append(rel)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    if stale:
        print("out of date (run tools/humanoid/generate.py): " + ", ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
