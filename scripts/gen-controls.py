#!/usr/bin/env python3
"""Generates the Controls and Car demo scenes and their materials.

Writes assets/scenes/controls.scene.json (an obstacle course walked by the
SimplyControls character), assets/scenes/car.scene.json (an oval track with a
ramp driven by CarController) and assets/materials/controls/*.mat.json.
Standard library only. `--check` reports whether the written files are up to
date instead of writing them. What repeats (track segments, trees, lamp
posts) is a template under assets/templates/controls/ and .../car/.
"""
import math
import sys

import scenegen
from scenegen import instance, rect

MAT_DIR = "materials/controls"
MENU_SCENE = 5  # build index of the samples menu

MATERIALS = {
    "grass": {"_Color": [0.42, 0.66, 0.33, 1]},
    "path": {"_Color": [0.7, 0.62, 0.5, 1]},
    "wall": {"_Color": [0.93, 0.52, 0.38, 1]},
    "step": {"_Color": [0.98, 0.82, 0.36, 1]},
    "ramp": {"_Color": [0.45, 0.72, 0.95, 1]},
    "slope": {"_Color": [0.66, 0.52, 0.9, 1]},
    "crate": {"_Color": [0.72, 0.5, 0.3, 1]},
    "finish": {"_Color": [0.9, 0.9, 0.92, 1]},
    "flag": {"_Color": [0.95, 0.26, 0.3, 1]},
    "hero": {"_Color": [0.2, 0.5, 0.95, 1]},
    "hero_face": {"_Color": [0.98, 0.9, 0.78, 1]},
    "trunk": {"_Color": [0.5, 0.34, 0.22, 1]},
    "leaves": {"_Color": [0.25, 0.58, 0.3, 1]},
    "lamp": {"_Color": [1, 0.9, 0.6, 1]},
    "asphalt": {"_Color": [0.3, 0.31, 0.34, 1]},
    "kerb_red": {"_Color": [0.9, 0.2, 0.2, 1]},
    "kerb_white": {"_Color": [0.96, 0.96, 0.96, 1]},
    "line": {"_Color": [0.95, 0.95, 0.9, 1]},
    "car_body": {"_Color": [0.92, 0.24, 0.2, 1]},
    "car_glass": {"_Color": [0.3, 0.4, 0.5, 1]},
    "tyre": {"_Color": [0.12, 0.12, 0.13, 1]},
    "hub": {"_Color": [0.85, 0.85, 0.88, 1]},
}
SKY = {"shader": "Skybox/Procedural",
       "colors": {"_HorizonColor": [0.86, 0.9, 0.95, 1], "_ZenithColor": [0.3, 0.55, 0.9, 1],
                  "_GroundColor": [0.45, 0.5, 0.4, 1], "_SunColor": [1, 0.95, 0.85, 1]},
       "floats": {"_SunSize": 3}}


def mat(name):
    return f"{MAT_DIR}/{name}.mat.json"


TEMPLATES = {}  # path under assets/: document


def template(path, root):
    """Records templates/<path>.json (its one root object) and returns its path."""
    doc = {"name": root["name"], "objects": [root]}
    assert TEMPLATES.setdefault("templates/" + path + ".json", doc) == doc, path + " is made twice, differently"
    return "templates/" + path + ".json"


class Ids:
    def __init__(self):
        self.n = 0

    def __call__(self):
        self.n += 1
        return self.n


def obj(name, position=(0, 0, 0), rotation=(0, 0, 0), scale=(1, 1, 1), components=(), children=(), **extra):
    return scenegen.obj(name, position, rotation, scale, components, children, **extra)


def mesh(kind, material):
    return scenegen.mesh(kind, mat(material))


def block(name, center, size, material, rotation=(0, 0, 0), solid=True):
    comps = mesh("Cube", material)
    if solid:
        comps.append({"type": "BoxCollider"})
    return obj(name, center, rotation, size, comps)


def slab(name, z0, y0, angle, length, width, material, x=0.0, thickness=0.3):
    """A ramp whose top surface starts at (x, y0, z0) and rises `angle` degrees along +z (negative: falls)."""
    a = math.radians(angle)
    run, rise = length * math.cos(a), length * math.sin(a)
    top_mid = (x, y0 + rise / 2, z0 + run / 2)
    # Positive x rotation tips +z down, so a rising ramp turns by -angle.
    normal = (0, math.cos(a), -math.sin(a))
    center = tuple(top_mid[i] - normal[i] * thickness / 2 for i in range(3))
    return block(name, center, (width, thickness, length), material, rotation=(-angle, 0, 0)), (z0 + run, y0 + rise)


def tree(name, x, z, height):
    tpl = template("controls/tree", obj("Tree", components=[], children=[
        obj("Trunk", components=mesh("Cylinder", "trunk") + [{"type": "CapsuleCollider", "radius": 0.5, "height": 2}]),
        obj("Leaves", scale=(1.4, 1.4, 1.4), components=mesh("Sphere", "leaves")),
    ]))
    h = lambda v: round(v, 4)
    return instance(tpl, name, (x, 0, z), (0, 0, 0), (1, 1, 1), {
        "Trunk/Transform.localPosition": [0, h(height * 0.3), 0], "Trunk/Transform.localScale": [0.3, h(height * 0.3), 0.3],
        "Leaves/Transform.localPosition": [0, h(height * 0.75), 0]})


def text(name, value, anchor, size, pos, font, color=(1, 1, 1, 1), align=4):
    return {"name": name, "components": [rect(anchor, None, size, pos),
                                         {"type": "Text", "text": value, "fontSize": font, "alignment": align,
                                          "color": list(color), "raycastTarget": False}]}


def ui_button(name, label, anchor, size, pos, extra):
    return {"name": name, "components": [rect(anchor, None, size, pos),
                                         {"type": "Image", "sprite": "sprites/ui_button.png",
                                          "color": [1, 1, 1, 1], "raycastTarget": True}, extra],
            "children": [text("Label", label, (0.5, 0.5), size, (0, 4), 40)]}


def canvas(title, hint, extra_children=(), safe_area=False):
    """The HUD. With `safe_area` every control and text sits in a "SafeArea" child that
    CanvasHelper fits to the device's safe area; only the title band reaches past it."""
    title_text = text("Title", title, (0.5, 1), (520, 70), (40, -52), 52)
    hint_text = text("Hint", hint, (0.5, 1), (640, 40), (0, -112), 26, (0.9, 0.93, 1, 1))
    back = ui_button("Back", "Back", (0, 1), (150, 84), (95, -52),
                     {"type": "SceneButton", "sceneIndex": MENU_SCENE, "scaleFx": True, "scaleRatio": 0.92})
    band = {"type": "Image", "sprite": None, "color": [0.08, 0.1, 0.16, 0.55], "raycastTarget": False}
    components = [
        {"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 10},
        {"type": "CanvasScaler", "uiScaleMode": 1, "referenceResolution": [720, 1280], "matchWidthOrHeight": 0.5}]
    if not safe_area:
        kids = [{"name": "TitleBar", "components": [
            {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
             "sizeDelta": [0, 150], "anchoredPosition": [0, 0]}, band], "children": [title_text, hint_text]}, back]
        kids.extend(extra_children)
        return {"name": "Canvas", "components": components, "children": kids}
    # The band's bottom edge is the safe area's top less 150; it reaches 400 up and 300 out
    # each side, over the notch strip of either orientation.
    bar = {"name": "TitleBar", "components": [
        {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 0],
         "sizeDelta": [600, 550], "anchoredPosition": [0, -150]}, band]}
    safe = {"name": "SafeArea", "components": [rect((0, 0), (1, 1), (0, 0), (0, 0))],
            "children": [bar, title_text, hint_text, back, *extra_children]}
    return {"name": "Canvas", "components": components + [{"type": "CanvasHelper"}], "children": [safe]}


def common(name, ground_size, sun_rotation, camera):
    return {
        "name": name,
        "renderSettings": {"shadows": True, "fog": True, "fogMode": 1, "fogColor": [0.82, 0.87, 0.93, 1],
                           "fogStartDistance": 30, "fogEndDistance": 110,
                           "skybox": mat("sky"), "ambientLight": [0.42, 0.44, 0.5, 1]},
        "objects": [
            camera,
            obj("Sun", (0, 10, 0), sun_rotation, components=[
                {"type": "Light", "intensity": 1.05, "color": [1, 0.96, 0.88, 1], "lightType": 0}]),
            obj("Ground", (0, 0, 0), scale=(ground_size / 10, 1, ground_size / 10),
                components=mesh("Plane", "grass") + [
                    {"type": "BoxCollider", "size": [10, 0.1, 10], "center": [0, -0.05, 0]}]),
            obj("Back To Menu", components=[{"type": "BackToMenu", "menuScene": MENU_SCENE}]),
        ],
    }


# ---------------------------------------------------------------- Checkpoints (both scenes)
# Trigger gates in order and a finish, counted by CourseCheckpoints on the
# racer; its texts and finish panel live on a canvas of their own, fitted to
# the safe area, so the scene's own HUD stays as it is.
GATE_SOUND, FINISH_SOUND = "sounds/coin.wav", "sounds/fanfare.wav"


def trigger(name, center, size, oid, rotation=(0, 0, 0)):
    return obj(name, center, rotation, id=oid, components=[{"type": "BoxCollider", "isTrigger": True, "size": list(size)}])


def safe_canvas(name, order, safe_children, bleed_children=()):
    """A screen canvas with CanvasHelper and its "SafeArea" panel (what must stay clear of notch and home strip)."""
    return {"name": name, "components": [
        {"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": order},
        {"type": "CanvasScaler", "uiScaleMode": 1, "referenceResolution": [720, 1280], "matchWidthOrHeight": 0.5},
        {"type": "CanvasHelper"}],
        "children": list(bleed_children) + [
            {"name": "SafeArea", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                                                 "sizeDelta": [0, 0]}], "children": list(safe_children)}]}


def joystick(name, stick_id, knob_id, pos):
    """An on-screen stick at the bottom-left corner: the ring takes the touch, the knob follows."""
    return {"name": name, "id": stick_id, "components": [
        rect((0, 0), None, (220, 220), pos),
        {"type": "Image", "sprite": "sprites/ui_ring_track.png", "color": [1, 1, 1, 0.8], "raycastTarget": True},
        {"type": "Joystick", "handle": knob_id}],
        "children": [{"name": "Knob", "id": knob_id, "components": [
            rect((0.5, 0.5), None, (100, 100), (0, 0)),
            {"type": "Image", "sprite": "sprites/ui_dot_fill.png", "color": [1, 1, 1, 0.95],
             "raycastTarget": False}]}]}


def add_checkpoints(scene, ids, racer_name, gates, finish):
    """gates: [(name, center, size, rotation)] in order; finish: (name, center, size, rotation)."""
    o = scene["objects"]
    gate_ids = []
    for name, center, size, rotation in gates:
        gate_ids.append(ids())
        o.append(trigger(name, center, size, gate_ids[-1], rotation))
    finish_id = ids()
    o.append(trigger(finish[0], finish[1], finish[2], finish_id, finish[3]))
    label_id, panel_id, time_id = ids(), ids(), ids()
    label = text("Checkpoint Label", "Checkpoint", (0.5, 1), (620, 70), (0, -200), 56, (0.1, 0.14, 0.32, 1))
    label["id"], label["active"] = label_id, False
    panel = {"name": "Finish Panel", "id": panel_id, "active": False, "components": [
        rect((0.5, 0.5), None, (520, 380), (0, 40)),
        # A raycast target: taps on the panel do not reach the controls under it.
        {"type": "Image", "sprite": None, "color": [0.08, 0.1, 0.16, 0.85], "raycastTarget": True}],
        "children": [text("Finish Title", "Finish!", (0.5, 1), (480, 80), (0, -70), 64, (1, 0.93, 0.45, 1)),
                     dict(text("Finish Time", "Time", (0.5, 0.5), (480, 60), (0, 10), 44), id=time_id),
                     ui_button("Finish Back", "Back", (0.5, 0), (200, 90), (0, 80),
                               {"type": "SceneButton", "sceneIndex": MENU_SCENE, "scaleFx": True,
                                "scaleRatio": 0.92})]}
    o.append(safe_canvas("Checkpoint Canvas", 20, [label, panel]))
    racer = next(x for x in o if x["name"] == racer_name)
    racer["components"].append({"type": "CourseCheckpoints", "gates": gate_ids, "finish": finish_id,
                                "label": label_id, "finishPanel": panel_id, "timeText": time_id,
                                "gateSound": GATE_SOUND, "finishSound": FINISH_SOUND})


# ---------------------------------------------------------------- Controls

COURSE_END_Z = 40.0  # the finish line
CAMERA_MAX_Z = 27.0  # the chase camera's farthest point: from the gate on, it watches the finish


def controls_scene():
    ids = Ids()
    player_id, stick_id, knob_id, jump_id = ids(), ids(), ids(), ids()
    camera = obj("Main Camera", (0, 5, -7), (25, 0, 0), tag="MainCamera", components=[
        {"type": "Camera", "orthographic": False, "fieldOfView": 60, "nearClipPlane": 0.3, "farClipPlane": 200,
         "backgroundColor": [0.6, 0.7, 0.8, 1]},
        # It stops short of the finish, so the last steps show the gate, the arch and the end
        # of the lane rather than the banner and the end wall from right above.
        {"type": "FollowCamera", "target": player_id, "offset": [0, 4.2, -6.5], "lookOffset": [0, 0.6, 2.5],
         "turnWithTarget": False, "sharpness": 4, "limitGoal": True, "goalMin": [-50, -50, -50],
         "goalMax": [50, 50, CAMERA_MAX_Z]}])
    scene = common("Controls", 120, (50, -35, 0), camera)
    o = scene["objects"]
    half = 3.0  # half width of the lane between the side walls
    o.append(obj("Path", (0, 0.01, 19), scale=(2 * half / 10, 1, 46 / 10), components=mesh("Plane", "path")))
    for side, x in (("Left", -half - 0.25), ("Right", half + 0.25)):
        o.append(block(f"Wall {side}", (x, 0.6, 19), (0.5, 1.2, 46), "wall"))
    o.append(block("Wall Start", (0, 0.6, -4.25), (2 * half + 1, 1.2, 0.5), "wall"))

    # Steps up to a platform, 0.25 a step (the controller climbs 0.3 on its own).
    z = 5.0
    for i in range(4):
        h = 0.25 * (i + 1)
        o.append(block(f"Step {i}", (0, h / 2, z + 0.4), (2 * half, h, 0.8), "step"))
        z += 0.8
    o.append(block("Platform", (0, 0.5, z + 1.4), (2 * half, 1.0, 2.8), "step"))
    z += 2.8
    ramp, (z, _) = slab("Ramp Down", z, 1.0, -20, 1.0 / math.sin(math.radians(20)), 2 * half, "ramp")
    o.append(ramp)

    # A low crate wall: too high to step, low enough to jump.
    o.append(block("Crate Wall", (0, 0.35, 17.0), (2 * half, 0.7, 0.5), "crate"))
    crate = template("controls/crate", block("Crate", (0, 0, 0), (0.5, 0.5, 0.5), "crate"))
    for i, x in enumerate((-2.2, -0.6, 1.0, 2.4)):
        o.append(instance(crate, f"Crate {i}", (x, 0.95, 17.0), (0, 20 * i, 0)))

    # The 30 degree slope up to a high plateau, then a drop onto a ledge and the ground.
    slope, (z, y) = slab("Slope 30", 21.0, 0.0, 30, 2.0 / math.sin(math.radians(30)), 2 * half, "slope")
    o.append(slope)
    o.append(block("Plateau", (0, 1.0, z + 1.75), (2 * half, 2.0, 3.5), "slope"))
    z += 3.5
    o.append(block("Ledge", (0, 0.5, z + 1.0), (2 * half, 1.0, 2.0), "step"))
    z += 2.0

    # A gate: two wall pieces leave a gap in the middle.
    gate_z = 33.5
    o.append(block("Gate Left", (-half / 2 - 0.4, 0.9, gate_z), (half - 0.8, 1.8, 0.5), "wall"))
    o.append(block("Gate Right", (half / 2 + 0.4, 0.9, gate_z), (half - 0.8, 1.8, 0.5), "wall"))

    # The finish: a pad and an arch.
    o.append(obj("Finish Pad", (0, 0.02, COURSE_END_Z + 1.5), scale=(2 * half / 10, 1, 0.3),
                 components=mesh("Plane", "finish")))
    o.append(obj("Finish Arch", (0, 0, COURSE_END_Z), components=[], children=[
        block("Post Left", (-half + 0.3, 1.5, 0), (0.4, 3, 0.4), "finish"),
        block("Post Right", (half - 0.3, 1.5, 0), (0.4, 3, 0.4), "finish"),
        block("Banner", (0, 3.1, 0), (2 * half, 0.5, 0.3), "flag", solid=False),
    ]))
    o.append(block("Wall End", (0, 0.6, 42.25), (2 * half + 1, 1.2, 0.5), "wall"))

    # Dressing: trees and lamps beside the lane.
    for i, (x, zz) in enumerate(((-6, 2), (6.5, 6), (-7, 13), (6, 18), (-6.5, 25), (7, 31), (-6, 37), (6.5, 42))):
        o.append(tree(f"Tree {i}", x, zz, 2.0 + 0.3 * (i % 3)))
    lamp = template("controls/lamp_post", obj("Lamp Post", components=[], children=[
        block("Pole", (0, 1.3, 0), (0.18, 2.6, 0.18), "trunk"),
        obj("Lamp", (0, 2.75, 0), scale=(0.45, 0.45, 0.45), components=mesh("Sphere", "lamp") + [
            {"type": "Light", "color": [1, 0.8, 0.5, 1], "intensity": 1.0, "range": 6, "lightType": 1}]),
    ]))
    for i, (x, zz) in enumerate(((-4.3, 9.0), (4.3, 20.0), (-4.3, 30.0))):
        o.append(instance(lamp, f"Lamp Post {i}", (x, 0, zz), (0, 0, 0), (1, 1, 1)))
    # Past the end wall, where the camera looks at the finish: a wood, then hills on the skyline.
    for i in range(14):
        x = -13 + 2 * i + (0.6 if i % 2 else -0.4)
        zz = 46 + 3.5 * (i % 3) + (1.5 if i % 4 == 1 else 0)
        o.append(tree(f"Far Tree {i}", round(x, 2), zz, 2.6 + 0.5 * ((i * 7) % 4)))
    for i, (x, zz, r) in enumerate(((-22, 72, 16), (4, 80, 20), (28, 70, 15))):
        o.append(obj(f"Hill {i}", (x, -r * 0.35, zz), scale=(2 * r, r * 1.1, 1.4 * r), components=mesh("Sphere", "leaves")))

    player = obj("Player", (0, 0.85, 0), id=player_id, components=[
        {"type": "CharacterController", "radius": 0.35, "height": 1.6, "stepOffset": 0.3, "slopeLimit": 45},
        {"type": "SimplyControls", "joystick": stick_id, "jumpButton": jump_id},
        {"type": "CharacterAnimation"}],
        # The character model, as tall as the controller's capsule and standing on its bottom.
        children=[scenegen.character("Character", 1.6, (0, -0.8, 0))])
    o.append(player)

    stick = joystick("Joystick", stick_id, knob_id, (150, 160))
    jump = ui_button("JumpButton", "Jump", (1, 0), (190, 110), (-130, 160),
                     {"type": "UIButton", "scaleFx": True, "scaleRatio": 0.9})
    jump["id"] = jump_id
    o.append(canvas("Controls", "Arrows / WASD or the stick walk, Space jumps", [stick, jump], safe_area=True))
    add_checkpoints(scene, ids, "Player", [("Checkpoint Platform", (0, 2.2, 9.6), (2 * half, 2.4, 0.6), (0, 0, 0)),
                                           ("Checkpoint Plateau", (0, 3.2, 26.2), (2 * half, 2.4, 0.6), (0, 0, 0)),
                                           ("Checkpoint Gate", (0, 1.2, gate_z), (2 * half, 2.4, 0.6), (0, 0, 0))],
                    ("Finish Line", (0, 1.5, COURSE_END_Z), (2 * half, 3, 0.6), (0, 0, 0)))
    return scene


# ---------------------------------------------------------------- Car

TRACK_R = 12.4       # curve radius of the centreline
TRACK_LEN = 44.0     # straight length
TRACK_W = 9.0        # road width
CHECKPOINT = (2 * TRACK_R, TRACK_LEN / 2)  # on the back straight, x and z
NORTH_GATE = (TRACK_R, TRACK_LEN + TRACK_R)  # the far curve's apex


def track_points(step=2.0):
    """The centreline, clockwise seen from above: up x = 0, round, down x = 2R, round."""
    pts = []
    n = int(TRACK_LEN / step)
    for i in range(n):
        pts.append((0.0, i * step))
    m = int(math.pi * TRACK_R / step)
    for i in range(m):
        a = math.pi - math.pi * i / m
        pts.append((TRACK_R + TRACK_R * math.cos(a), TRACK_LEN + TRACK_R * math.sin(a)))
    for i in range(n):
        pts.append((2 * TRACK_R, TRACK_LEN - i * step))
    for i in range(m):
        a = -math.pi * i / m
        pts.append((TRACK_R + TRACK_R * math.cos(a), TRACK_R * math.sin(a)))
    return pts


def car_scene():
    ids = Ids()
    car_id, pad_id = ids(), ids()
    wheel_ids = {k: ids() for k in ("FL", "FR", "RL", "RR")}
    visual_ids = {k: ids() for k in ("FL", "FR", "RL", "RR")}
    camera = obj("Main Camera", (0, 5, -9), (18, 0, 0), tag="MainCamera", components=[
        {"type": "Camera", "orthographic": False, "fieldOfView": 60, "nearClipPlane": 0.3, "farClipPlane": 250,
         "backgroundColor": [0.6, 0.7, 0.8, 1]},
        {"type": "FollowCamera", "target": car_id, "offset": [0, 4, -9], "lookOffset": [0, 0.5, 3],
         "turnWithTarget": True, "sharpness": 4}])
    scene = common("Car", 200, (55, -40, 0), camera)
    o = scene["objects"]

    # Road pieces along the centreline (drawn only: the ground carries the car).
    # The chords of the straights and of the curves have one length each, so
    # each piece is a template of its kind and only its pose is placed. The
    # poses are world poses, not a segment's children: overlapping kerbs are
    # coplanar, and which one shows there hangs on their exact matrices.
    pts = track_points()
    road = []
    for i, (x, z) in enumerate(pts):
        nx, nz = pts[(i + 1) % len(pts)]
        dx, dz = nx - x, nz - z
        length = math.hypot(dx, dz)
        kind = "straight" if abs(length - 2) < 1e-6 else "curve"
        piece = lambda name, prim, material, scale: template(f"car/{name}_{kind}", obj(
            name.capitalize(), scale=scale, components=mesh(prim, material)))
        yaw = math.degrees(math.atan2(dx, dz))
        mid = ((x + nx) / 2, 0.012, (z + nz) / 2)
        road.append(instance(piece("road", "Plane", "asphalt", (TRACK_W / 10, 1, (length + 1.4) / 10)), f"Road {i}",
                             mid, (0, yaw, 0)))
        if i % 2 == 0:
            road.append(instance(piece("line", "Plane", "line", (0.025, 1, length * 0.5 / 10)), f"Line {i}",
                                 (mid[0], 0.02, mid[2]), (0, yaw, 0)))
        # Kerbs on both edges, alternating colours.
        colour = "kerb_red" if i % 2 else "kerb_white"
        for side in (-1, 1):
            ox, oz = dz / length * side * (TRACK_W / 2 + 0.3), -dx / length * side * (TRACK_W / 2 + 0.3)
            road.append(instance(piece(colour, "Cube", colour, (0.6, 0.12, length + 0.05)),
                                 f"Kerb {i} {'L' if side < 0 else 'R'}", (mid[0] + ox, 0.06, mid[2] + oz), (0, yaw, 0)))
    o.append(obj("Track", components=[], children=road))

    # The ramp on the start straight: up, a short top, down.
    up, (z, y) = slab("Ramp Up", 14.0, 0.0, 8, 5.0, TRACK_W - 2, "ramp", thickness=0.4)
    top = block("Ramp Top", (0, y / 2, z + 1.5), (TRACK_W - 2, y, 3.0), "ramp")
    down, _ = slab("Ramp Down", z + 3.0, y, -8, 5.0, TRACK_W - 2, "ramp", thickness=0.4)
    o.append(obj("Ramp", components=[], children=[up, top, down]))

    # The gates: one at the far curve's apex, one on the back straight; a
    # lap ends across the start line.
    for name, (gx, gz), yaw in (("Checkpoint North", NORTH_GATE, 90), ("Checkpoint", CHECKPOINT, 0)):
        o.append(obj(name, (gx, 0, gz), (0, yaw, 0), components=[], children=[
            block("Post Left", (-TRACK_W / 2 - 1.0, 2.8, 0), (0.5, 5.6, 0.5), "finish"),
            block("Post Right", (TRACK_W / 2 + 1.0, 2.8, 0), (0.5, 5.6, 0.5), "finish"),
            block("Banner", (0, 5.6, 0), (TRACK_W + 2.5, 0.7, 0.3), "flag", solid=False),
        ]))
    o.append(obj("Start Line", (0, 0.025, 4), scale=(TRACK_W / 10, 1, 0.05), components=mesh("Plane", "finish")))

    # A fence round the field keeps a wandering car near the track.
    cx0, cz0, half = TRACK_R, TRACK_LEN / 2, 55.0
    fence = template("car/fence", block("Fence", (0, 0, 0), (1, 1, 1), "wall"))
    for name, center, size in (("North", (cx0, 0.6, cz0 + half), (2 * half, 1.2, 0.6)),
                               ("South", (cx0, 0.6, cz0 - half), (2 * half, 1.2, 0.6)),
                               ("East", (cx0 + half, 0.6, cz0), (0.6, 1.2, 2 * half)),
                               ("West", (cx0 - half, 0.6, cz0), (0.6, 1.2, 2 * half))):
        o.append(instance(fence, f"Fence {name}", center, (0, 0, 0), size))

    # Trees in the infield and around.
    spots = [(TRACK_R, 10), (TRACK_R, 22), (TRACK_R, 34), (-10, 6), (-11, 24), (-9, 42), (2 * TRACK_R + 10, 8),
             (2 * TRACK_R + 11, 30), (2 * TRACK_R + 9, 48), (TRACK_R, TRACK_LEN + TRACK_R + 9), (TRACK_R, -TRACK_R - 9)]
    for i, (x, z) in enumerate(spots):
        o.append(tree(f"Tree {i}", x, z, 2.6 + 0.4 * (i % 3)))

    wheels = {"FL": (-0.9, 1.35), "FR": (0.9, 1.35), "RL": (-0.9, -1.35), "RR": (0.9, -1.35)}
    wheel = template("car/wheel_visual", obj("Wheel Visual", components=[], children=[
        obj("Tyre", rotation=(0, 0, 90), scale=(0.76, 0.14, 0.76), components=mesh("Cylinder", "tyre")),
        # A bar across the hub shows the spin.
        obj("Hub", (0.13, 0, 0), scale=(0.04, 0.56, 0.14), components=mesh("Cube", "hub")),
    ]))
    kids = [
        obj("Car Body", (0, 0, 0), scale=(1.8, 0.5, 4), components=mesh("Cube", "car_body")),
        obj("Cabin", (0, 0.45, -0.3), scale=(1.5, 0.45, 2), components=mesh("Cube", "car_glass")),
        obj("Roof", (0, 0.7, -0.3), scale=(1.55, 0.06, 1.9), components=mesh("Cube", "car_body")),
    ]
    for k, (x, z) in wheels.items():
        kids.append(obj(f"Wheel {k}", (x, -0.15, z), id=wheel_ids[k], components=[
            {"type": "WheelCollider", "radius": 0.38, "suspensionDistance": 0.3,
             "suspensionSpring": {"spring": 35000, "damper": 4500}}]))
        # The hub's bar sits on the wheel's outer face: the template's is a right wheel's.
        outer = {} if x > 0 else {"Hub/Transform.localPosition": [-0.13, 0, 0]}
        kids.append(instance(wheel, f"Wheel Visual {k}", (x, -0.3, z), (0, 0, 0), (1, 1, 1), outer, id=visual_ids[k]))
    o.append(obj("Car", (0, 1.1, 2), id=car_id, components=[
        {"type": "BoxCollider", "size": [1.8, 0.5, 4]},
        {"type": "Rigidbody", "mass": 1200, "angularDrag": 0.5, "drag": 0.1},
        {"type": "CarController", "motorForce": 500, "breakForce": 3500, "maxSteerAngle": 15,
         "frontLeftWheelCollider": wheel_ids["FL"], "frontRightWheelCollider": wheel_ids["FR"],
         "rearLeftWheelCollider": wheel_ids["RL"], "rearRightWheelCollider": wheel_ids["RR"],
         "frontLeftWheelTransform": visual_ids["FL"], "frontRightWheeTransform": visual_ids["FR"],
         "rearLeftWheelTransform": visual_ids["RL"], "rearRightWheelTransform": visual_ids["RR"],
         "pad": pad_id}],
        children=kids))
    o.append(car_canvas(ids, pad_id))
    gate = (TRACK_W + 1.5, 3.0, 1.0)  # across the road between the posts, above the kerbs
    add_checkpoints(scene, ids, "Car", [("Gate North", (NORTH_GATE[0], 1.5, NORTH_GATE[1]), gate, (0, 90, 0)),
                                        ("Gate Back Straight", (CHECKPOINT[0], 1.5, CHECKPOINT[1]), gate, (0, 0, 0))],
                    ("Finish Line", (0, 1.5, 4), gate, (0, 0, 0)))
    return scene


def drive_pad(ids, pad_id):
    """The touch controls: a steering stick at the left thumb, the pedals at the right."""
    stick_id, knob_id, gas_id, reverse_id, brake_id = ids(), ids(), ids(), ids(), ids()
    stick = joystick("Steering Stick", stick_id, knob_id, (150, 170))
    pedal = lambda name, label, pos, oid: dict(ui_button(name, label, (1, 0), (160, 110), pos, {
        "type": "UIButton", "scaleFx": True, "scaleRatio": 0.9}), id=oid)
    pad = {"name": "Drive Pad", "id": pad_id, "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "DrivePad", "stick": stick_id, "throttleButton": gas_id, "reverseButton": reverse_id,
         "brakeButton": brake_id}],
        "children": [stick, pedal("Gas", "Gas", (-110, 400), gas_id), pedal("Brake", "Brake", (-110, 260), brake_id),
                     pedal("Reverse", "Back up", (-110, 120), reverse_id)]}
    return pad


def car_canvas(ids, pad_id):
    # The header is opaque and reaches past the safe area's top: a gate's
    # beam passing above the car would show through a see-through band
    # behind the help text.
    header = {"name": "TitleBar", "components": [
        {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 0],
         "sizeDelta": [400, 400], "anchoredPosition": [0, -150]},
        {"type": "Image", "sprite": None, "color": [0.2, 0.24, 0.32, 1], "raycastTarget": False}]}
    return safe_canvas("Canvas", 10, [
        header,
        text("Title", "Car", (0.5, 1), (360, 70), (40, -52), 52),
        text("Hint", "Arrows / WASD or the pad drive, Space brakes", (0.5, 1), (600, 40), (0, -112), 24,
             (0.9, 0.93, 1, 1)),
        ui_button("Back", "Back", (0, 1), (150, 84), (95, -52),
                  {"type": "SceneButton", "sceneIndex": MENU_SCENE, "scaleFx": True, "scaleRatio": 0.92}),
        drive_pad(ids, pad_id)])


def outputs():
    files = {"scenes/controls.scene.json": controls_scene(), "scenes/car.scene.json": car_scene(),
             f"{MAT_DIR}/sky.mat.json": SKY}
    for name, color in MATERIALS.items():
        files[f"{MAT_DIR}/{name}.mat.json"] = {"shader": "Standard", "colors": color}
    files.update(TEMPLATES)
    return files


def main():
    return scenegen.main(__doc__.splitlines()[0], outputs)


if __name__ == "__main__":
    sys.exit(main())
