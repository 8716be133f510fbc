#!/usr/bin/env python3
"""The pre-broken props: runs longhaul-fracture on each prop's mesh and writes its pieces
(assets/meshes/NAME_<i>.mesh.json, assets/templates/NAME.json). `--check` compares the committed
files with what the tool writes now, and fails naming each one that differs.

    tools/fracture/generate.py [--tool build/longhaul-fracture] [--check]
"""

import argparse
import os
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools"))
from generated_files import write_or_check  # noqa: E402

# Template name and the tool's arguments; a fixed seed gives the same pieces every run.
PROPS = [
    # Eight pieces of a 1 m crate, 16 kg in all, pushed apart at about 1.5 m/s and spinning.
    ("CrateFractured", ["box", "--fractures", "3", "--min-size", "0.2", "--seed", "30",
                        "--material", "Crate", "--mass", "16", "--push", "3", "--spin", "4"]),
]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--tool", default=os.path.join(ROOT, "build", "longhaul-fracture"))
    ap.add_argument("--check", action="store_true")
    args = ap.parse_args()
    assets = os.path.join(ROOT, "assets")
    files = {}
    with tempfile.TemporaryDirectory() as out:
        for name, argv in PROPS:
            cmd = [args.tool, argv[0], name] + argv[1:] + ["--assets", assets, "--out", out]
            run = subprocess.run(cmd, capture_output=True, text=True)
            if run.returncode != 0:
                print(run.stderr.strip() or f"{args.tool}: exit {run.returncode}", file=sys.stderr)
                return 1
        for folder in ("meshes", "templates"):
            for f in sorted(os.listdir(os.path.join(out, folder))):
                with open(os.path.join(out, folder, f), "rb") as fh:
                    files[folder + "/" + f] = fh.read()
    return write_or_check(assets, files, args.check, "tools/fracture/generate.py")


if __name__ == "__main__":
    sys.exit(main())
