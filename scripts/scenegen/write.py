"""The one write-or-check step of the generators.

A generator builds {path under assets/: document}. A scene file goes through
`colorgame --scene FILE --save-scene OUT` when a built colorgame offers it
(env COLORGAME, else build/default/app/colorgame), so the engine's writer alone
defines the file form; otherwise, and for every other file, the text is JSON
with indent 1 whose lists of plain values stay on one line.
"""
import argparse
import functools
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ASSETS = os.path.join(ROOT, "assets")


def _flat(v):
    return isinstance(v, list) and all(not isinstance(x, (list, dict)) for x in v)


def _pretty(v, depth):
    if isinstance(v, dict):
        if not v:
            return "{}"
        pad = " " * (depth + 1)
        items = [pad + json.dumps(k) + ": " + _pretty(x, depth + 1) for k, x in v.items()]
        return "{\n" + ",\n".join(items) + "\n" + " " * depth + "}"
    if isinstance(v, list):
        if _flat(v):
            return "[" + ", ".join(json.dumps(x) for x in v) + "]"
        pad = " " * (depth + 1)
        return "[\n" + ",\n".join(pad + _pretty(x, depth + 1) for x in v) + "\n" + " " * depth + "]"
    return json.dumps(v)


@functools.lru_cache(maxsize=1)
def colorgame():
    """The built colorgame that can write scene files, or None."""
    path = os.environ.get("COLORGAME") or os.path.join(ROOT, "build", "default", "app", "colorgame")
    if not os.path.isfile(path) or not os.access(path, os.X_OK):
        return None
    try:
        usage = subprocess.run([path, "--help"], capture_output=True, text=True, timeout=60)
    except (OSError, subprocess.TimeoutExpired):
        return None
    return path if "--save-scene" in usage.stdout + usage.stderr else None


def _saved_by_engine(game, rel, text):
    with tempfile.TemporaryDirectory() as tmp:
        src, out = os.path.join(tmp, os.path.basename(rel)), os.path.join(tmp, "saved.json")
        with open(src, "w") as f:
            f.write(text)
        run = subprocess.run([game, "--scene", src, "--save-scene", out], capture_output=True, text=True)
        if run.returncode != 0 or not os.path.exists(out):
            raise SystemExit("scenegen: %s could not save the scene: %s" % (game, (run.stderr or run.stdout).strip()))
        with open(out) as f:
            return f.read()


def to_text(rel, doc):
    """The file text of `doc` written at assets/<rel> (bytes are written as they are)."""
    if isinstance(doc, bytes):
        return doc
    text = _pretty(doc, 0) + "\n"
    game = colorgame() if rel.endswith(".scene.json") else None
    return _saved_by_engine(game, rel, text) if game else text


def write_or_check(files, check, root=ASSETS, label="scenegen"):
    """files: {path under root: document}. Returns the paths that differed."""
    stale = []
    # Scenes last: the engine's writer loads a scene, so the templates and
    # materials it names must be written first.
    for rel, doc in sorted(files.items(), key=lambda item: (item[0].endswith(".scene.json"), item[0])):
        text = to_text(rel, doc)
        path = os.path.join(root, rel)
        mode = "b" if isinstance(text, bytes) else ""
        old = open(path, "r" + mode).read() if os.path.exists(path) else None
        if old == text:
            continue
        stale.append(rel)
        if not check:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path + ".part", "w" + mode) as f:
                f.write(text)
            os.replace(path + ".part", path)
    if check and stale:
        print("%s: out of date: %s" % (label, ", ".join(os.path.relpath(os.path.join(root, r), ROOT) for r in stale)),
              file=sys.stderr)
    elif not check:
        for rel in stale:
            print("wrote " + os.path.relpath(os.path.join(root, rel), ROOT))
    return stale


def main(description, outputs, args=None):
    """The command line of a generator: `outputs()` builds {path under assets/: document}."""
    ap = argparse.ArgumentParser(description=description)
    ap.add_argument("--check", action="store_true", help="only report whether the files are up to date")
    opts = ap.parse_args(args)
    stale = write_or_check(outputs(), opts.check)
    return 1 if opts.check and stale else 0
