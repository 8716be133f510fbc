"""Writes a generator's files, or checks that the committed ones are what it writes."""

import os
import sys


def write_or_check(out, files, check, tool):
    """`files` maps a path under `out` to its bytes. Returns the exit code: with `check`, 1 and
    one line naming every file that differs (or is missing)."""
    bad = []
    for rel, data in sorted(files.items()):
        path = os.path.join(out, rel)
        if check:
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
        print(tool + ": differs from what the tool writes: " + ", ".join(bad), file=sys.stderr)
        return 1
    return 0
