#!/usr/bin/env python3
"""Checks assets/art/layout.json and composes previews of it.

Writes assets/art/preview.svg (sprites linked as ../sprites/*.png, for any
browser) and renders, through rsvg-convert, three pictures to /tmp:
  preview.png        the whole layout inside the ending's zoomed-out view,
                     with triggers, checkpoints, hints, hands and curtains marked
  preview_start.png  the player's first screen (720x1280), as it starts
  preview_grey.png   the whole picture desaturated, to judge the grey layer

rsvg-convert only loads images from the SVG's own folder or below, so the
renders are made from a copy under a temporary folder next to copied sprites.

Usage: preview.py [--layout FILE] [--out DIR] [--no-render]
Exit status 1 with a message naming the file and the JSON path when the
layout is broken; nothing is written then.
"""
import argparse
import json
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile

ART = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.dirname(ART)
PPU = 100
OUTLINE = "#2d2a3e"


class LayoutError(Exception):
    pass


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise LayoutError(f"{path}: not a PNG file")
    return struct.unpack(">II", head[16:24])


class Layout:
    """The manifest, checked: every sprite it names exists and the game's
    placement rules hold (see README.md, 'What the checks hold')."""

    def __init__(self, path):
        self.path = path
        try:
            with open(path, encoding="utf-8") as f:
                self.data = json.load(f)
        except OSError as e:
            raise LayoutError(f"{path}: cannot read: {e.strerror}")
        except json.JSONDecodeError as e:
            raise LayoutError(f"{path}: line {e.lineno} column {e.colno}: {e.msg}")
        self.sizes = {}
        self._check()

    def fail(self, where, msg):
        raise LayoutError(f"{self.path}: {where}: {msg}")

    def get(self, obj, key, where, kind=None):
        if not isinstance(obj, dict) or key not in obj:
            self.fail(where, f"missing \"{key}\"")
        v = obj[key]
        if kind == "num" and (isinstance(v, bool) or not isinstance(v, (int, float)) or not math.isfinite(v)):
            self.fail(f"{where}.{key}", f"must be a finite number, got {json.dumps(v)}")
        if kind == "str" and not isinstance(v, str):
            self.fail(f"{where}.{key}", "must be a text")
        if kind == "list" and not isinstance(v, list):
            self.fail(f"{where}.{key}", "must be a list")
        return v

    def sprite(self, obj, where, key="sprite"):
        rel = self.get(obj, key, where, "str")
        full = os.path.normpath(os.path.join(ASSETS, rel))
        if not full.startswith(ASSETS + os.sep) or not rel.endswith(".png"):
            self.fail(f"{where}.{key}", f"\"{rel}\" must be a .png path inside assets/")
        if not os.path.isfile(full):
            self.fail(f"{where}.{key}", f"\"{rel}\" does not exist (run scripts/render-art)")
        if rel not in self.sizes:
            self.sizes[rel] = png_size(full)
        return rel

    def placed(self, obj, where):
        """Position, scale and rotation of a sprite-carrying object."""
        self.sprite(obj, where)
        for k in ("x", "y"):
            self.get(obj, k, where, "num")
        for k in ("scale", "rotation"):
            if k in obj:
                self.get(obj, k, where, "num")
        if obj.get("scale", 1) <= 0:
            self.fail(f"{where}.scale", "must be above 0")

    def _check(self):
        d = self.data
        if not isinstance(d, dict):
            self.fail("$", "must be an object")
        if self.get(d, "pixelsPerUnit", "$", "num") != PPU:
            self.fail("$.pixelsPerUnit", f"sprites are rendered at {PPU} pixels per unit")
        pic = self.get(d, "picture", "$")
        self.pw = self.get(pic, "width", "$.picture", "num")
        self.ph = self.get(pic, "height", "$.picture", "num")
        self.pic_box = (-self.pw / 2, -self.ph / 2, self.pw / 2, self.ph / 2)
        border = self.get(d, "border", "$")
        self.placed(border, "$.border")
        bw, bh = self.sizes[border["sprite"]]
        s = border.get("scale", 1)
        if (abs(bw * s / PPU - self.pw) > 1e-6 or abs(bh * s / PPU - self.ph) > 1e-6
                or abs(border["x"]) > 1e-6 or abs(border["y"]) > 1e-6):
            self.fail("$.border", "the border sprite must cover exactly the picture area (it limits the camera pan)")

        cam = self.get(d, "startCamera", "$")
        for k in ("x", "y", "orthographicSize", "aspect", "winOrthographicSize"):
            self.get(cam, k, "$.startCamera", "num")
        o, a = cam["orthographicSize"], cam["aspect"]
        self.start_view = (cam["x"] - o * a, cam["y"] - o, cam["x"] + o * a, cam["y"] + o)
        self.pan = (-self.pw / 2 + o * a, -self.ph / 2 + o, self.pw / 2 - o * a, self.ph / 2 - o)
        if not self._inside((cam["x"], cam["y"]), self.pan):
            self.fail("$.startCamera", "the start position lies outside the pan limits of the border")
        wo = cam["winOrthographicSize"]
        self.end_view = (cam["x"] - wo * a, cam["y"] - wo, cam["x"] + wo * a, cam["y"] + wo)
        if self.pw <= 2 * o * a or self.ph <= 2 * o:
            self.fail("$.startCamera", "the picture must reach beyond the start view, or there is nothing to pan to")

        mask = self.get(d, "mask", "$")
        self.sprite(mask, "$.mask")
        self.mask_d = self.get(mask, "diameter", "$.mask", "num")
        self.mask_opaque = self.get(mask, "opaqueDiameter", "$.mask", "num")

        names = set()
        orders = set()
        self.parts = self.get(d, "parts", "$", "list")
        for i, p in enumerate(self.parts):
            w = f"$.parts[{i}]"
            self.placed(p, w)
            n = self.get(p, "name", w, "str")
            if n in names:
                self.fail(f"{w}.name", f"\"{n}\" is used twice")
            names.add(n)
            o = self.get(p, "order", w, "num")
            if o in orders:
                self.fail(f"{w}.order", f"{o} is used twice: the drawing order must be total")
            orders.add(o)
        self.parts = sorted(self.parts, key=lambda p: p["order"])

        self.triggers = self.get(d, "triggers", "$", "list")
        if len(self.triggers) < 5:
            self.fail("$.triggers", "the game needs at least 5 triggers")
        for i, t in enumerate(self.triggers):
            w = f"$.triggers[{i}]"
            if self.get(t, "name", w, "str") != f"Trigger{i}":
                self.fail(f"{w}.name", f"must be Trigger{i}: the list is the play order")
            for k in ("x", "y", "scaleSize", "colliderRadius"):
                self.get(t, k, w, "num")
            if t["scaleSize"] <= 0:
                self.fail(f"{w}.scaleSize", "must be above 0")
            if t.get("marker") is not None:
                self.sprite(t, w, "marker")
            self.sprite(t, w, "effect")
            if i < 3 and not self._inside((t["x"], t["y"]), self.start_view, margin=t["colliderRadius"]):
                self.fail(w, "triggers 0 to 2 must lie inside the start view")
        for i in (3, len(self.triggers) - 1):
            t = self.triggers[i]
            r = t["scaleSize"] * self.mask_opaque / 2
            if not self._covers((t["x"], t["y"]), r, self.pic_box):
                self.fail(f"$.triggers[{i}].scaleSize",
                          f"a final reveal must cover the whole picture (fully opaque radius {r:.2f})")

        self.checkpoints = self.get(d, "checkpoints", "$", "list")
        if len(self.checkpoints) not in (9, 10):
            self.fail("$.checkpoints", "the guided path expects 9 or 10 checkpoints")
        for i, c in enumerate(self.checkpoints):
            w = f"$.checkpoints[{i}]"
            self.placed(c, w)
            for k in ("z", "speed", "delay"):
                self.get(c, k, w, "num")
            if c["z"] != cam.get("z", c["z"]):
                self.fail(f"{w}.z", "the flight moves all three axes: use the camera's z")
            if not self._inside((c["x"], c["y"]), self.pan):
                self.fail(w, "the flight is not held by the pan limits: outside them the view shows past the border")
        for cp, ti in ((2, 0), (5, 1), (7, 2)):
            c, t = self.checkpoints[cp], self.triggers[ti]
            if c.get("over") != t["name"] or math.hypot(c["x"] - t["x"], c["y"] - t["y"]) > 0.3:
                self.fail(f"$.checkpoints[{cp}]", f"must lie over {t['name']}: the guided path zooms in there")

        self.hints = self.get(d, "hints", "$", "list")
        if len(self.hints) != 3:
            self.fail("$.hints", "the game has 3 hint panels")
        for i, h in enumerate(self.hints):
            w = f"$.hints[{i}]"
            self.placed(h, w)
            kids = self.get(h, "children", w, "list")
            mark = 9 + i
            if h.get("markChild") != mark or len(kids) <= mark:
                self.fail(w, f"hint {i + 1} is marked done through its child {mark}")
            for j, k in enumerate(kids):
                self.placed(k, f"{w}.children[{j}]")
            if not self._inside((h["x"], h["y"]), self.start_view):
                self.fail(w, "hint panels belong in the start view")
        self.objectives = self.get(d, "objectives", "$", "list")
        for i, o in enumerate(self.objectives):
            self.placed(o, f"$.objectives[{i}]")
            for j, k in enumerate(o.get("children", [])):
                self.placed(k, f"$.objectives[{i}].children[{j}]")
        self.hands = self.get(d, "hands", "$", "list")
        for i, h in enumerate(self.hands):
            self.placed(h, f"$.hands[{i}]")
        cur = self.get(d, "cloudCurtain", "$")
        self.curtains = []
        for side in ("left", "right"):
            c = self.get(cur, side, "$.cloudCurtain")
            w = f"$.cloudCurtain.{side}"
            self.sprite(c, w)
            for k in ("y", "openX", "closedX", "scale"):
                self.get(c, k, w, "num")
            self.curtains.append(c)
        self._check_curtains()

    def _check_curtains(self):
        ex = self.end_view
        boxes = {}
        for c in self.curtains:
            for state in ("openX", "closedX"):
                boxes[(id(c), state)] = self.box(c, x=c[state])
        l, r = self.curtains
        lo, ro = boxes[(id(l), "openX")], boxes[(id(r), "openX")]
        if lo[2] > ex[0] or ro[0] < ex[2]:
            self.fail("$.cloudCurtain", "open curtains must lie outside the ending's view")
        lc, rc = boxes[(id(l), "closedX")], boxes[(id(r), "closedX")]
        if lc[0] > ex[0] or rc[2] < ex[2] or lc[2] < rc[0] or min(lc[1], rc[1]) > ex[1] or max(lc[3], rc[3]) < ex[3]:
            self.fail("$.cloudCurtain", "closed curtains must meet and cover the ending's view")

    def box(self, obj, x=None):
        w, h = self.sizes[obj["sprite"]]
        s = obj.get("scale", 1)
        cx = obj["x"] if x is None else x
        return (cx - w * s / PPU / 2, obj["y"] - h * s / PPU / 2, cx + w * s / PPU / 2, obj["y"] + h * s / PPU / 2)

    @staticmethod
    def _inside(p, box, margin=0.0):
        return box[0] + margin <= p[0] <= box[2] - margin and box[1] + margin <= p[1] <= box[3] - margin

    @staticmethod
    def _covers(c, r, box):
        return all(math.hypot(x - c[0], y - c[1]) <= r for x in (box[0], box[2]) for y in (box[1], box[3]))


class Svg:
    """An SVG in sprite pixels whose viewBox frames a world-space rectangle."""

    def __init__(self, layout, view, out_width, href):
        self.l, self.href = layout, href
        self.x0, self.y1 = view[0], view[3]
        w, h = (view[2] - view[0]) * PPU, (view[3] - view[1]) * PPU
        self.w, self.h = w, h
        self.head = (f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
                     f'width="{out_width}" height="{round(out_width * h / w)}" viewBox="0 0 {w:g} {h:g}">')
        self.body = []

    def px(self, x, y):
        return (x - self.x0) * PPU, (self.y1 - y) * PPU

    def image(self, sprite, x, y, scale=1, rotation=0, opacity=1):
        w, h = self.l.sizes[sprite]
        sx, sy = self.px(x, y)
        t = f"translate({sx:.1f} {sy:.1f})"
        if rotation:
            t += f" rotate({-rotation:g})"  # world angles turn counter-clockwise, y up
        if scale != 1:
            t += f" scale({scale:g})"
        op = f' opacity="{opacity:g}"' if opacity != 1 else ""
        self.body.append(f'<image x="{-w / 2:g}" y="{-h / 2:g}" width="{w}" height="{h}" transform="{t}"{op} '
                         f'xlink:href="{self.href}{sprite[len("sprites/"):]}"/>')

    def rect(self, box, style):
        x, y = self.px(box[0], box[3])
        self.body.append(f'<rect x="{x:.1f}" y="{y:.1f}" width="{(box[2] - box[0]) * PPU:.1f}" '
                         f'height="{(box[3] - box[1]) * PPU:.1f}" {style}/>')

    def circle(self, x, y, r, style):
        sx, sy = self.px(x, y)
        self.body.append(f'<circle cx="{sx:.1f}" cy="{sy:.1f}" r="{r * PPU:.1f}" {style}/>')

    def text(self, x, y, s, size=0.45, color=OUTLINE):
        sx, sy = self.px(x, y)
        self.body.append(f'<text x="{sx:.1f}" y="{sy:.1f}" font-family="DejaVu Sans" font-weight="bold" '
                         f'font-size="{size * PPU:g}" fill="{color}" stroke="#ffffff" stroke-width="{size * 12:g}" '
                         f'paint-order="stroke" text-anchor="middle">{s}</text>')

    def raw(self, s):
        self.body.append(s)

    def __str__(self):
        return self.head + "\n" + "\n".join(self.body) + "\n</svg>\n"


def picture(svg, layout, grey=False):
    cam = layout.data["startCamera"]
    if grey:
        # A filter region fitted to the group's bounds clips rotated and scaled images: give it the page.
        svg.raw(f'<filter id="grey" filterUnits="userSpaceOnUse" x="0" y="0" width="{svg.w:g}" height="{svg.h:g}">'
                '<feColorMatrix type="saturate" values="0"/></filter><g filter="url(#grey)">')
    for p in layout.parts:
        svg.image(p["sprite"], p["x"], p["y"], p.get("scale", 1), p.get("rotation", 0))
    if grey:
        svg.raw("</g>")
    b = layout.data["border"]
    svg.image(b["sprite"], b["x"], b["y"], b.get("scale", 1))
    return cam


def children(svg, parent, kids, show_all):
    for k in kids:
        if show_all or k.get("activeAtStart", True):
            svg.image(k["sprite"], parent["x"] + k["x"], parent["y"] + k["y"], k.get("scale", 1))


def game_objects(svg, layout, show_all):
    """What the scene adds over the picture: trigger markers, hints, hands..."""
    for t in layout.triggers:
        if t.get("marker"):
            svg.image(t["marker"], t["x"], t["y"])
    for h in layout.hints:
        if show_all or h.get("activeAtStart", True):
            svg.image(h["sprite"], h["x"], h["y"], h.get("scale", 1))
            children(svg, h, h["children"], show_all)
    for o in layout.objectives:
        if show_all or o.get("activeAtStart", True):
            svg.image(o["sprite"], o["x"], o["y"], o.get("scale", 1))
            children(svg, o, o.get("children", []), show_all)
    for h in layout.hands:
        if show_all or h.get("activeAtStart", True):
            svg.image(h["sprite"], h["x"], h["y"], h.get("scale", 1), h.get("rotation", 0))


def overview(layout, href):
    """The whole layout framed by the ending's zoomed-out view, annotated."""
    svg = Svg(layout, layout.end_view, 760, href)
    svg.rect(layout.end_view, f'fill="{layout.data.get("background", {}).get("clearColor", "#ffffff")}"')
    picture(svg, layout)
    dash = 'fill="none" stroke-width="8" stroke-dasharray="30 18"'
    svg.rect(layout.start_view, f'{dash} stroke="#e8453c"')
    svg.rect(layout.pan, 'fill="none" stroke-width="5" stroke-dasharray="10 12" stroke="#7c5cff"')
    for t in layout.triggers:
        r = t["scaleSize"] * layout.mask_d / 2
        if t["scaleSize"] * layout.mask_d < layout.pw:
            svg.circle(t["x"], t["y"], r, 'fill="#ffffff" fill-opacity="0.15" stroke="#ff2d95" stroke-width="6"')
        svg.text(t["x"], t["y"] - 0.95, t["name"][len("Trigger"):] and "T" + t["name"][len("Trigger"):], 0.5, "#ff2d95")
    pts = []
    for i, c in enumerate(layout.checkpoints):
        svg.image(c["sprite"], c["x"] + 0.1, c["y"] + 0.25, opacity=0.85)
        svg.text(c["x"] + 0.55, c["y"] + 0.1, str(i), 0.5, "#1d6fd8")
        pts.append("%.1f,%.1f" % svg.px(c["x"], c["y"]))
    svg.raw(f'<polyline points="{" ".join(pts[:8])}" fill="none" stroke="#1d6fd8" stroke-width="5" '
            'stroke-dasharray="14 10" opacity="0.8"/>')
    game_objects(svg, layout, show_all=True)
    for c in layout.curtains:
        x0, y0, x1, y1 = layout.box(c, x=c["closedX"])
        svg.rect((x0, y0, x1, y1), 'fill="none" stroke="#8fb8de" stroke-width="6" stroke-dasharray="4 10"')
    end = layout.end_view
    svg.text((end[0] + end[2]) / 2, end[3] - 1.2, "ending view; red: start view; violet: camera centre limits; blue: closed curtains", 0.55)
    return svg


def start_screen(layout, href):
    svg = Svg(layout, layout.start_view, 720, href)
    picture(svg, layout)
    game_objects(svg, layout, show_all=False)
    return svg


def grey_picture(layout, href):
    svg = Svg(layout, layout.pic_box, 600, href)
    picture(svg, layout, grey=True)
    for t in layout.triggers:
        if t.get("marker"):
            svg.image(t["marker"], t["x"], t["y"])
    return svg


def write_atomically(path, text):
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--layout", default=os.path.join(ART, "layout.json"))
    ap.add_argument("--out", default="/tmp", help="folder of the rendered previews")
    ap.add_argument("--no-render", action="store_true", help="check the layout and write preview.svg only")
    args = ap.parse_args()
    try:
        layout = Layout(args.layout)
    except LayoutError as e:
        print(f"preview: {e}", file=sys.stderr)
        return 1
    write_atomically(os.path.join(ART, "preview.svg"), str(overview(layout, "../sprites/")))
    print(f"preview: {args.layout}: {len(layout.parts)} parts, {len(layout.triggers)} triggers, "
          f"{len(layout.checkpoints)} checkpoints; wrote assets/art/preview.svg")
    if args.no_render:
        return 0
    if not shutil.which("rsvg-convert"):
        print("preview: rsvg-convert not found (Debian package librsvg2-bin)", file=sys.stderr)
        return 1
    with tempfile.TemporaryDirectory(prefix="art-preview.") as tmp:
        shutil.copytree(os.path.join(ASSETS, "sprites"), os.path.join(tmp, "sprites"))
        for name, build in (("preview", overview), ("preview_start", start_screen), ("preview_grey", grey_picture)):
            src = os.path.join(tmp, name + ".svg")
            write_atomically(src, str(build(layout, "sprites/")))
            out = os.path.join(args.out, name + ".png")
            r = subprocess.run(["rsvg-convert", "-o", out + ".tmp", src], capture_output=True, text=True)
            if r.returncode != 0:
                print(f"preview: rendering {name}: {r.stderr.strip()}", file=sys.stderr)
                return 1
            os.replace(out + ".tmp", out)
            print(f"preview: wrote {out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
