#!/usr/bin/env python3
"""The browser build's assets folder: the source assets (without the SVG
sources, scripts and notes) with the large picture drawings at half size
(never the UI art, ui_*, which is drawn near 1:1 on a phone), listed
in textures.scale.json so their sprites keep their size in the world. The
build runs it before packing the data (app/CMakeLists.txt).

    scripts/web-assets.py SRC OUT TEXHALVE...    (TEXHALVE: the command that halves one PNG)
"""
import json, os, shutil, struct, subprocess, sys

SKIP = (".svg", ".py", ".md")
# Drawings of 400 000 pixels and more: the 2400-wide picture layers, the
# curtains, hills, path and rainbow. In play (20 world units tall on the
# screen) a 390x844 phone at 3x shows a drawn texel over 1.3 device pixels,
# a halved one over 2.5 (about 2 at the 2.5x drawing scale the page starts
# at): softer outlines, for a far smaller download; the ending's wider view
# halves that.
MIN_PIXELS = 400_000


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def main(src, out, halve):
    tmp = out + ".tmp"
    shutil.rmtree(tmp, ignore_errors=True)
    scales = {}
    for folder, _, files in os.walk(src):
        rel_dir = os.path.relpath(folder, src)
        os.makedirs(os.path.join(tmp, rel_dir), exist_ok=True)
        for name in sorted(files):
            if name.endswith(SKIP):
                continue
            rel = os.path.normpath(os.path.join(rel_dir, name))
            size = png_size(os.path.join(src, rel)) if name.endswith(".png") else None
            if (size and size[0] * size[1] >= MIN_PIXELS and size[0] % 2 == 0 and size[1] % 2 == 0 and
                    not name.startswith("ui_")):
                subprocess.run(halve + [os.path.join(src, rel), os.path.join(tmp, rel)], check=True)
                scales[rel.replace(os.sep, "/")] = 0.5
            else:
                shutil.copy2(os.path.join(src, rel), os.path.join(tmp, rel))
    with open(os.path.join(tmp, "textures.scale.json"), "w") as f:
        json.dump(scales, f, indent=1, sort_keys=True)
    shutil.rmtree(out, ignore_errors=True)
    os.rename(tmp, out)
    print(f"web-assets: {out}: {len(scales)} drawings at half size")


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], sys.argv[3:])
