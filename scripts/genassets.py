"""The one write-or-check step of the asset generators (scripts/gen-*.py).

A generator builds {path under assets/: file text}; `main` writes the files
that differ, or with --check only reports them (exit 1), which the tests use
to catch a hand edit or a generator change without its output. Scenes are
checked in as the scene writer saves them (`colorgame --save-scene`), so a
scene's text passes through it first (`saved_form`; COLORGAME names the
program, else the default build's).
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")


COLORGAME = os.environ.get("COLORGAME") or os.path.join(ROOT, "build", "default", "app", "colorgame")


def saved_form(rel, text):
    """The scene text `text` (for assets/`rel`) as the scene writer saves it."""
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, os.path.basename(rel))
        with open(path, "w") as f:
            f.write(text)
        r = subprocess.run([COLORGAME, "--scene", path, "--save-scene", "-"], capture_output=True, text=True)
    if r.returncode != 0:
        raise SystemExit(f"{rel}: {COLORGAME} --save-scene failed ({r.returncode}): {r.stderr.strip()}")
    return r.stdout


def as_json(data):
    return json.dumps(data, indent=1) + "\n"


def main(description, outputs):
    ap = argparse.ArgumentParser(description=description)
    ap.add_argument("--check", action="store_true", help="only report whether the files are up to date")
    args = ap.parse_args()
    stale = []
    for rel, text in sorted(outputs().items()):
        if rel.endswith(".scene.json"):
            text = saved_form(rel, text)
        path = os.path.join(ASSETS, rel)
        old = open(path).read() if os.path.exists(path) else None
        if old == text:
            continue
        stale.append(rel)
        if not args.check:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
    if args.check:
        if stale:
            print("out of date: " + ", ".join("assets/" + r for r in stale), file=sys.stderr)
        return 1 if stale else 0
    for rel in stale:
        print("wrote assets/" + rel)
    return 0
