#!/usr/bin/env python3
"""Writes the samples menu and the pointer movers scenes.

    scripts/gen-samples.py          write assets/scenes/{samples,pointers}.scene.json
    scripts/gen-samples.py --check  exit 1 when the checked-in files differ

Both are portrait, on a 720x1280 reference canvas matched by height, with a
"SafeArea" child fitted to the device's safe area by CanvasHelper.
"""
import math
import sys

import scenegen
from scenegen import rect


INK = [1, 1, 1, 1]
MUTED = [0.68, 0.7, 0.86, 1]
BOARD_LAYER = "Pointer Surface"


def stretch():
    return rect([0, 0], [1, 1], [0, 0], [0, 0])


def image(sprite, color=None, target=False):
    return {"type": "Image", "sprite": sprite, "color": color or [1, 1, 1, 1], "raycastTarget": target}


def text(value, size, color=INK, align=4):
    return {"type": "Text", "text": value, "fontSize": size, "alignment": align, "color": color, "raycastTarget": False}


def ui(name, rt, *components, children=None, id=None, active=True):
    o = {"name": name, "components": [rt, *components]}
    if id is not None:
        o["id"] = id
    if not active:
        o["active"] = False
    if children:
        o["children"] = children
    return o


def canvas(name, order, children):
    return {"name": name, "components": [
        {"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": order},
        {"type": "CanvasScaler", "uiScaleMode": 1, "referenceResolution": [720, 1280], "matchWidthOrHeight": 1},
        {"type": "CanvasHelper"}], "children": children}


def back_button():
    """The Back button every demo carries: top-left of the safe area, back to the menu."""
    return ui("Back", rect([0, 1], [0, 1], [96, 96], [70, -66]),
              image("sprites/ui_button.png", target=True),
              {"type": "SceneButton", "scaleFx": True, "scaleRatio": 0.9, "sceneIndex": 5},
              children=[ui("Icon", rect([0.5, 0.5], [0.5, 0.5], [52, 52], [0, 4]),
                           image("sprites/ui_arrow_left.png"))])


def heading(title, subtitle):
    return [ui("Heading", rect([0.5, 1], [0.5, 1], [460, 70], [0, -60]), text(title, 50)),
            ui("Subheading", rect([0, 1], [1, 1], [-40, 40], [0, -112]), text(subtitle, 24, MUTED))]


def camera_2d():
    return {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [
        {"type": "Camera", "orthographic": True, "orthographicSize": 10, "backgroundColor": [0.055, 0.07, 0.19, 1]}]}


# ---- the samples menu ---------------------------------------------------------------------------

MENU = [("Coloring game", 1), ("Widgets", 2), ("Playground", 3), ("Runner", 4), ("Controls", 6), ("Car", 7),
        ("Formations", 8), ("Pointer movers", 9)]


MENU_BUTTON = "templates/samples/menu_button.json"
PEG = "templates/pointers/peg.json"


def menu_button():
    """One entry of the menu; its place, scene and label are the placing entry's."""
    return {"name": "Menu Button", "objects": [
        ui("Menu Button", rect([0.5, 1], [0.5, 1], [520, 92], [0, 0]),
           image("sprites/ui_button_wide.png", target=True),
           {"type": "SceneButton", "scaleFx": True, "scaleRatio": 0.95, "sceneIndex": 0},
           children=[ui("Label", rect([0, 0], [1, 1], [0, -8], [0, 3]), text("", 36))])]}


def samples_scene():
    entries = []
    top, step = -225, 116
    for i, (label, index) in enumerate(MENU):
        entries.append(scenegen.instance(MENU_BUTTON, label.replace(" ", "") + "Button", overrides={
            "RectTransform.anchoredPosition": [0, top - i * step], "SceneButton.sceneIndex": index,
            "Label/Text.text": label}))
    foot = ui("Footer", rect([0, 0], [1, 0], [-40, 40], [0, 44]),
              text("Backspace returns here from every demo", 24, MUTED))
    safe = ui("SafeArea", stretch(), image(None, [0.55, 0.62, 1.0, 0.06]),
              children=heading("Samples", "Pick a scene to play") + entries + [foot])
    backdrop = ui("Backdrop", stretch(), image("sprites/ui_backdrop.png"))
    return {"name": "Samples", "objects": [camera_2d(), canvas("Canvas", 0, [backdrop, safe])]}


# ---- the pointer movers scene -------------------------------------------------------------------

SCREEN_LIMIT = 0.4
BOARD_CENTRE = (0.0, 1.6, 2.6)
BOARD_TILT = -60  # degrees about x: the board leans back, away from the camera
BOARD_SIZE = (6.2, 0.2, 11.0)


def on_board(u, v, lift):
    """World point at (u across, v up the board) lifted `lift` off its face."""
    t = math.radians(-BOARD_TILT)
    along = (0, math.sin(t), math.cos(t))
    normal = (0, math.cos(t), -math.sin(t))
    top = BOARD_SIZE[1] / 2 + lift
    return [round(BOARD_CENTRE[0] + u, 4), round(BOARD_CENTRE[1] + along[1] * v + normal[1] * top, 4),
            round(BOARD_CENTRE[2] + along[2] * v + normal[2] * top, 4)]


def mesh(name, primitive, material, position, rotation, scale, extra=(), **kw):
    return scenegen.obj(name, position, rotation, scale,
                        scenegen.mesh(primitive, "materials/pointers/" + material + ".mat.json") + list(extra),
                        digits=None, **kw)


def spark_burst():
    """The chest's burst: one puff of sparks thrown up and out, falling back as they fade (canvas units)."""
    return {"type": "ParticleSystem", "playOnAwake": True, "loop": False, "duration": 0.6, "maxParticles": 64,
            "rateOverTime": 0, "bursts": [{"time": 0, "count": 28}], "startLifetime": [0.6, 0.9],
            "startSpeed": [260, 520], "startSize": [36, 60], "startRotation": [0, 360], "rotationSpeed": [-240, 240],
            "startColor": [1, 0.95, 0.7, 1], "gravity": [0, -700], "shape": 2, "shapeRadius": 40, "shapeAngle": 65,
            "colorOverLifetime": {"colorKeys": [{"color": [1, 1, 1, 1], "time": 0}, {"color": [1, 0.62, 0.25, 1], "time": 1}],
                                  "alphaKeys": [{"alpha": 1, "time": 0}, {"alpha": 1, "time": 0.55}, {"alpha": 0, "time": 1}]},
            "sizeOverLifetime": {"keys": [{"time": 0, "value": 1}, {"time": 1, "value": 0.35}]},
            "sprite": "sprites/spark.png"}


def pointers_scene():
    rot = [BOARD_TILT, 0, 0]
    world = [
        {"id": 1, "name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [
            {"type": "Camera", "orthographic": False, "fieldOfView": 60, "nearClipPlane": 0.3, "farClipPlane": 100,
             "backgroundColor": [0.055, 0.07, 0.19, 1]}]},
        {"name": "Sun", "position": [0, 8, -6], "rotation": [40, -25, 0], "components": [
            {"type": "Light", "lightType": 0, "intensity": 1.05, "color": [1, 0.96, 0.9, 1]}]},
        mesh("Board", "Cube", "board", list(BOARD_CENTRE), rot, list(BOARD_SIZE), [{"type": "BoxCollider"}],
             id=2, layer=BOARD_LAYER),
        mesh("Rim Left", "Cube", "rim", on_board(-BOARD_SIZE[0] / 2 - 0.1, 0, 0.1), rot, [0.35, 0.6, BOARD_SIZE[2] + 0.3]),
        mesh("Rim Right", "Cube", "rim", on_board(BOARD_SIZE[0] / 2 + 0.1, 0, 0.1), rot, [0.35, 0.6, BOARD_SIZE[2] + 0.3]),
        mesh("Rim Top", "Cube", "rim", on_board(0, BOARD_SIZE[2] / 2 + 0.1, 0.1), rot, [BOARD_SIZE[0] + 0.55, 0.6, 0.35]),
    ]
    pegs = [(-2.2, 3.6, "peg_pink"), (1.9, 3.0, "peg_blue"), (-1.2, 0.8, "peg_green"), (2.1, -0.6, "peg_pink"),
            (-2.2, -1.8, "peg_blue"), (0.6, 3.7, "peg_green")]
    for i, (u, v, m) in enumerate(pegs):
        colour = {} if m == "peg_pink" else {"MeshRenderer.material": "materials/pointers/" + m + ".mat.json"}
        world.append(scenegen.instance(PEG, f"Peg{i}", on_board(u, v, 0.35), rot, overrides=colour, digits=None))
    start = on_board(0, 1.5, 0.4)
    world.append(mesh("Glider", "Sphere", "glider", start, [0, 0, 0], [0.8, 0.8, 0.8], [
        {"type": "MoveWithMouse", "cameraRef": 1, "speedMove": 6, "offset": [0, 0, -0.45],
         "screenLimit": SCREEN_LIMIT, "hideIfOffLimit": True, "objectToHide": 4, "overrideTargetZ": True,
         "overrideTargetZValue": 2}], id=3, children=[
        {"id": 4, "name": "Glow", "position": [0, 0, -0.9], "components": [
            {"type": "Light", "lightType": 1, "intensity": 1.3, "range": 3.5, "color": [1, 0.75, 0.35, 1]}]}]))

    tray = ui("Tray", rect([0, 0], [1, SCREEN_LIMIT], [0, 0], [0, 0]),
              image(None, [0.07, 0.08, 0.2, 1]))
    # Under the heading, reaching up past the safe area's top (the notch).
    header = ui("HeaderBand", rect([0, 1], [1, 1], [0, 400], [0, -148], pivot=[0.5, 0]), image(None, [0.055, 0.07, 0.19, 1]))
    line = ui("LimitLine", rect([0, SCREEN_LIMIT], [1, SCREEN_LIMIT], [0, 6], [0, 0]),
              image(None, [1, 0.82, 0.3, 1]))
    line_label = ui("LimitLabel", rect([0.5, SCREEN_LIMIT], [0.5, SCREEN_LIMIT], [520, 34], [0, -14], pivot=[0.5, 1]),
                    text("The ball follows the pointer above this line", 24, [1, 0.86, 0.45, 1]))
    chest = ui("Chest", rect([0.5, 0], [0.5, 0], [220, 184], [165, 266]),
               image("sprites/chest_closed.png"), {"type": "ChestSelect", "open": 11, "parti": 12}, id=10,
               children=[
                   ui("ChestOpen", rect([0.5, 0.5], [0.5, 0.5], [220, 238], [0, 27]),
                      image("sprites/chest_open.png"), id=11, active=False),
                   ui("Sparks", rect([0.5, 0.5], [0.5, 0.5], [10, 10], [0, 40]), spark_burst(),
                      id=12, active=False)])
    open_button = ui("OpenButton", rect([0.5, 0], [0.5, 0], [230, 80], [165, 124]),
                     image("sprites/ui_button_wide.png", target=True),
                     {"type": "UIButton", "scaleFx": True, "scaleRatio": 0.93}, id=13,
                     children=[ui("Label", rect([0, 0], [1, 1], [0, -8], [0, 3]), text("Open", 34),
                                  id=14)])
    slot = ui("CardSlot", rect([0.5, 0], [0.5, 0], [176, 240], [-165, 236]),
              image(None, [1, 1, 1, 0.08]),
              children=[ui("Hint", rect([0.5, 0.5], [0.5, 0.5], [170, 40], [0, 0]),
                           text("drop here", 24, MUTED))])
    card = ui("Card", rect([0.5, 0], [0.5, 0], [176, 240], [-165, 236]),
              image("sprites/ui_card_drag.png", target=True), {"type": "DragAndDrop", "dragTarget": 20}, id=20,
              children=[ui("Label", rect([0.5, 0], [0.5, 0], [170, 34], [0, 34]),
                           text("Drag me", 24, [0.2, 0.16, 0.3, 1]))])
    status = ui("Status", rect([0, 0], [1, 0], [-40, 36], [0, 40]),
                text("Drag the card, open the chest", 26, MUTED), id=21)
    safe = ui("SafeArea", stretch(), children=[header] + heading("Pointer movers", "Move, drag, hold space or the button")
              + [back_button(), slot, chest, open_button, status, card])
    ui_canvas = canvas("Canvas", 0, [tray, line, line_label, safe])
    cursor = canvas("CursorCanvas", 10, [
        ui("Cursor", rect([0, 0], [0, 0], [77, 98], [0, 0], pivot=[0.36, 0.97]), image("sprites/hand.png"),
           {"type": "CursorMove", "x": 0, "y": 0, "c": [[1, 1, 1, 1], [1, 0.78, 0.25, 1]]})])
    demo = {"name": "Demo", "components": [
        {"type": "PointersDemo", "openButton": 13, "openLabel": 14, "chest": 10, "card": 20, "status": 21},
        {"type": "BackToMenu"}]}
    return {"name": "Pointers", "renderSettings": {"ambientLight": [0.32, 0.33, 0.42, 1]},
            "objects": world + [ui_canvas, cursor, demo]}


MATERIALS = {
    "board": [0.86, 0.68, 0.46, 1], "rim": [0.45, 0.28, 0.16, 1], "glider": [0.98, 0.42, 0.32, 1],
    "peg_pink": [0.95, 0.45, 0.7, 1], "peg_blue": [0.35, 0.6, 0.98, 1], "peg_green": [0.4, 0.85, 0.55, 1],
}


def outputs():
    files = {"scenes/samples.scene.json": samples_scene(), "scenes/pointers.scene.json": pointers_scene(),
             MENU_BUTTON: menu_button(),
             PEG: {"name": "Peg", "objects": [mesh("Peg", "Cylinder", "peg_pink", [0, 0, 0], [0, 0, 0], [0.55, 0.35, 0.55])]}}
    for name, color in MATERIALS.items():
        files["materials/pointers/" + name + ".mat.json"] = {"shader": "Standard", "colors": {"_Color": color}}
    return files


def main():
    return scenegen.main(__doc__.splitlines()[0], outputs)


if __name__ == "__main__":
    sys.exit(main())
