#!/usr/bin/env python3
"""Writes the formations demo: assets/scenes/formations.scene.json, the soldier
template assets/templates/formations/soldier.json and its materials under
assets/materials/formations/. Standard library only; `--check` reports whether
the written files are up to date.

The scene: a meadow ringed by trees and rocks, a banner at the army's origin,
an ExampleArmy with a box and a radial formation (FormationsDemo switches and
resizes them from the keys or the on-screen buttons), a noise slider, a help
text, a Back button and Backspace back to the samples menu. The UI sits in a
"SafeArea" child that CanvasHelper fits to the device's safe area.
"""
import math
import sys

import scenegen
from scenegen import rect

MAT = "materials/formations/"
SOLDIER = "templates/formations/soldier.json"
TREE = "templates/formations/tree.json"
ROCK = "templates/formations/rock.json"

MATERIALS = {
    "ground": {"shader": "Standard", "colors": {"_Color": [0.42, 0.6, 0.32, 1]}},
    "path": {"shader": "Standard", "colors": {"_Color": [0.72, 0.64, 0.48, 1]}},
    "tunic": {"shader": "Standard", "colors": {"_Color": [0.16, 0.36, 0.78, 1]}},
    "skin": {"shader": "Standard", "colors": {"_Color": [0.95, 0.78, 0.62, 1]}},
    "helmet": {"shader": "Standard", "colors": {"_Color": [0.85, 0.7, 0.25, 1]}},
    "shield": {"shader": "Standard", "colors": {"_Color": [0.82, 0.18, 0.16, 1]}},
    "trunk": {"shader": "Standard", "colors": {"_Color": [0.45, 0.3, 0.18, 1]}},
    "leaves": {"shader": "Standard", "colors": {"_Color": [0.2, 0.45, 0.22, 1]}},
    "rock": {"shader": "Standard", "colors": {"_Color": [0.55, 0.55, 0.58, 1]}},
    "pole": {"shader": "Standard", "colors": {"_Color": [0.3, 0.3, 0.32, 1]}},
    "sky": {"shader": "Skybox/Procedural",
            "colors": {"_HorizonColor": [0.82, 0.88, 0.94, 1], "_ZenithColor": [0.3, 0.5, 0.85, 1],
                       "_GroundColor": [0.45, 0.42, 0.38, 1], "_SunColor": [1, 0.95, 0.85, 1]},
            "floats": {"_SunSize": 3}},
}


def mesh(name, kind, material, pos, scale, rot=(0, 0, 0), children=None):
    return scenegen.obj(name, pos, rot, scale, scenegen.mesh(kind, MAT + material + ".mat.json"), children or (),
                        digits=None)


def soldier():
    # Stands on its origin, about 1.1 high, facing +z (the camera looks along +z).
    return {"name": "Soldier", "objects": [{
        "name": "Soldier", "children": [
            mesh("Body", "Capsule", "tunic", (0, 0.4, 0), (0.42, 0.4, 0.42)),
            mesh("Head", "Sphere", "skin", (0, 0.92, 0), (0.3, 0.3, 0.3)),
            mesh("Helmet", "Sphere", "helmet", (0, 1.0, 0), (0.32, 0.18, 0.32)),
            mesh("Shield", "Cube", "shield", (0.0, 0.45, -0.24), (0.34, 0.4, 0.06)),
        ]}]}


def text(value, size, color=(1, 1, 1, 1), align=4):
    return {"type": "Text", "text": value, "fontSize": size, "alignment": align, "color": list(color),
            "raycastTarget": False}


# The on-screen keys, in a row above the slider and below the army: field, (id, name, label or arrow
# turn, centre x, width). A narrow phone's canvas is about 640 wide.
BUTTONS = {
    "boxButton": (40, "Box Button", "Box", -252, 100),
    "radialButton": (41, "Radial Button", "Radial", -146, 100),
    "hollowButton": (42, "Hollow Button", "Hollow", -40, 100),
    "leftButton": (43, "Left Button", 180, 50, 64),
    "rightButton": (44, "Right Button", 0, 122, 64),
    "downButton": (45, "Down Button", -90, 194, 64),
    "upButton": (46, "Up Button", 90, 266, 64),
}


def touch_buttons():
    out = []
    for bid, name, label, x, width in BUTTONS.values():
        if isinstance(label, str):
            face = {"name": "Label", "components": [rect((0, 0), (1, 1), (0, 0), (0, 2)), text(label, 26)]}
        else:  # an arrow: the right-pointing sprite turned about z
            face = {"name": "Arrow", "rotation": [0, 0, label], "components": [
                rect((0.5, 0.5), (0.5, 0.5), (34, 34), (0, 0)),
                {"type": "Image", "sprite": "sprites/ui_arrow_right.png", "color": [1, 1, 1, 1],
                 "raycastTarget": False}]}
        out.append({"id": bid, "name": name, "components": [
            rect((0.5, 0), (0.5, 0), (width, 52), (x, 140), pivot=(0.5, 0)),
            {"type": "Image", "sprite": "sprites/ui_button.png", "color": [1, 1, 1, 1], "raycastTarget": True},
            {"type": "UIButton", "scaleFx": True, "scaleRatio": 0.9}], "children": [face]})
    return out


def scene():
    objects = [
        # Close and fairly low, so a soldier reads on a phone; the box and the radial
        # formations at their start sizes fill the portrait width.
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 11.2, -10.9], "rotation": [42, 0, 0],
         "components": [{"type": "Camera", "orthographic": False, "fieldOfView": 60, "nearClipPlane": 0.3,
                         "farClipPlane": 200, "backgroundColor": [0.6, 0.7, 0.8, 1]}]},
        {"name": "Sun", "position": [0, 10, 0], "rotation": [55, -35, 0],
         "components": [{"type": "Light", "lightType": 0, "intensity": 1.05, "color": [1, 0.96, 0.88, 1]}]},
        mesh("Ground", "Plane", "ground", (0, 0, 0), (6, 1, 6)),
        mesh("Parade Ground", "Plane", "path", (0, 0.01, 0.3), (1.25, 1, 1.1)),
        mesh("Road", "Plane", "path", (0, 0.005, -13), (0.45, 1, 1.6)),
    ]
    # Trees and rocks in a ring around the field, irregular but fixed.
    for i in range(18):
        a = 2 * math.pi * i / 18 + 0.17 * math.sin(i * 2.3)
        r = 13.5 + 1.5 * math.sin(i * 1.7)
        x, z = round(r * math.cos(a), 2), round(r * math.sin(a), 2)
        if z < -8 and abs(x) < 5:
            continue  # keep the road and the view clear
        h = round(1.0 + 0.35 * (1 + math.sin(i * 3.1)), 2)
        # The crown's scale undoes the trunk's: about 2.4 x 2.2 x 2.4 in the world.
        objects.append(scenegen.instance(TREE, "Tree %d" % i, (x, h * 0.5, z), (0, 0, 0), (0.35, h * 0.5, 0.35), {
            "Crown/Transform.localPosition": [0, round(1 + 2.0 / h, 3), 0],
            "Crown/Transform.localScale": [6.9, round(4.4 / h, 3), 6.9]}, digits=None))
    for i, (x, z, s) in enumerate([(-9, 4, 1.2), (8.5, 7, 0.9), (-6, 10, 0.8), (10, -3, 1.1), (-10.5, -5, 0.7)]):
        objects.append(scenegen.instance(ROCK, "Rock %d" % i, (x, s * 0.3, z), (0, 0, 0), (s * 1.4, s * 0.7, s),
                                         digits=None))
    objects.append(mesh("Banner Pole", "Cylinder", "pole", (0, 1.5, 9), (0.12, 1.5, 0.12), children=[
        mesh("Banner", "Cube", "shield", (3.2, 0.55, 0), (6, 0.25, 0.3))]))
    objects.append({
        "id": 10, "name": "Army", "position": [0, 0, 0],
        "components": [
            {"type": "BoxFormation", "_unitWidth": 5, "_unitDepth": 4, "_hollow": False, "_nthOffset": 0.5,
             "Spread": 1.3},
            {"type": "RadialFormation", "_amount": 24, "_radius": 1.3, "_radiusGrowthMultiplier": 0, "_rotations": 1,
             "_rings": 3, "_ringOffset": 1.3, "_nthOffset": 0.4, "Spread": 1.1},
            {"type": "ExampleArmy", "_unitTemplate": SOLDIER, "_unitSpeed": 4},
            {"type": "FormationRenderer", "_unitGizmoSize": [0.8, 1.1, 0.8], "_gizmoColor": [1, 0.85, 0.2, 0.6]},
            {"type": "FormationsDemo", "army": 10, "guides": 10, "box": 10, "radial": 10, "noiseSlider": 30,
             "helpText": 20, "maxWidth": 10, "maxRings": 5, "maxAmount": 60,
             **{field: BUTTONS[field][0] for field in BUTTONS}},
            {"type": "BackToMenu", "menuScene": 5},
        ]})
    safe = {"name": "SafeArea", "components": [rect((0, 0), (1, 1), (0, 0), (0, 0))], "children": [
        {"name": "Title", "components": [rect((0.5, 1), (0.5, 1), (600, 60), (0, -24), pivot=(0.5, 1)),
                                         text("Formations", 48)]},
        # A dark backing: over the tree crowns the light help text would not read.
        {"name": "Help Panel", "components": [
            # Narrower than a phone's canvas (about 640 across), upright or turned.
            rect((0.5, 1), (0.5, 1), (620, 96), (0, -84), pivot=(0.5, 1)),
            {"type": "Image", "color": [0.06, 0.09, 0.14, 0.62], "raycastTarget": False}],
         "children": [{"id": 20, "name": "Help", "components": [
             rect((0, 0), (1, 1), (0, 0), (0, 0)),
             text("1 box   2 radial   arrows: size   H: hollow\n", 26, (0.95, 0.97, 1, 1))]}]},
        {"name": "Back", "components": [
            rect((0, 1), (0, 1), (130, 64), (16, -16), pivot=(0, 1)),
            {"type": "Image", "sprite": "sprites/ui_button.png", "color": [1, 1, 1, 1], "raycastTarget": True},
            {"type": "SceneButton", "sceneIndex": 5, "scaleFx": True, "scaleRatio": 0.9}],
         "children": [{"name": "Label", "components": [rect((0, 0), (1, 1), (0, 0), (0, 0)),
                                                        text("Back", 30)]}]},
        # Left above the slider's start, clear of the buttons' row.
        {"name": "Noise Label", "components": [rect((0.5, 0), (0.5, 0), (140, 34), (-210, 94), pivot=(0.5, 0)),
                                               text("Noise", 26, align=3)]},
        {"id": 30, "name": "Noise Slider", "components": [
            rect((0.5, 0), (0.5, 0), (560, 40), (0, 48), pivot=(0.5, 0)),
            {"type": "Image", "sprite": "sprites/ui_bar_track.png", "color": [1, 1, 1, 1], "raycastTarget": True},
            {"type": "Slider", "fillRect": 31, "handleRect": 32, "minValue": 0, "maxValue": 1, "value": 0}],
         "children": [
             {"id": 31, "name": "Fill", "components": [
                 rect((0, 0), (1, 1), (0, 0), (0, 0)),
                 {"type": "Image", "sprite": "sprites/ui_bar_fill.png", "color": [1, 0.85, 0.3, 1],
                  "raycastTarget": False, "imageType": 3, "fillMethod": 0, "fillOrigin": 0}]},
             {"id": 32, "name": "Handle", "components": [
                 rect((0, 0), (0, 1), (36, 16), (0, 0)),
                 {"type": "Image", "sprite": "sprites/ui_button.png", "color": [1, 1, 1, 1],
                  "raycastTarget": False}]},
         ]},
    ] + touch_buttons()}
    canvas = {"name": "Canvas", "components": [
        {"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 0},
        {"type": "CanvasScaler", "uiScaleMode": 1, "referenceResolution": [720, 1280], "matchWidthOrHeight": 0.5},
        {"type": "CanvasHelper"}],
        "children": [safe]}
    objects.append(canvas)
    return {"name": "Formations",
            "renderSettings": {"fog": True, "fogMode": 1, "fogColor": [0.8, 0.86, 0.92, 1], "fogStartDistance": 30,
                               "fogEndDistance": 90, "skybox": MAT + "sky.mat.json",
                               "ambientLight": [0.4, 0.42, 0.46, 1]},
            "objects": objects}


def outputs():
    files = {"scenes/formations.scene.json": scene(), SOLDIER: soldier(),
             # Sized per copy by the placing entries.
             TREE: {"name": "Tree", "objects": [mesh("Tree", "Cylinder", "trunk", (0, 0, 0), (1, 1, 1), children=[
                 mesh("Crown", "Sphere", "leaves", (0, 0, 0), (1, 1, 1))])]},
             ROCK: {"name": "Rock", "objects": [mesh("Rock", "Sphere", "rock", (0, 0, 0), (1, 1, 1))]}}
    for name, m in MATERIALS.items():
        files[MAT + name + ".mat.json"] = m
    return files


def main():
    return scenegen.main(__doc__.splitlines()[0], outputs)


if __name__ == "__main__":
    sys.exit(main())
