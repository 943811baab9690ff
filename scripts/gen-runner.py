#!/usr/bin/env python3
"""Generates the runner level: assets/scenes/runner.scene.json, its templates
(assets/templates/runner/), its materials (assets/materials/runner/) and its
three environment presets (assets/resources/runner/). Standard library only;
the output is checked in. Run it again after changing the layout; `--check`
reports whether the files are up to date.

Coins, lamps and centre-line dashes are placed at load by PlaceAlongPath on
the road's own path; the samples below only keep scenery off the road.
"""
import math
import random
import sys

import scenegen
from scenegen import instance, mesh, rect

MAT = "materials/runner/"
TPL = "templates/runner/"
RES = "resources/runner/"
COINS_LAYER = 10
ROAD_HALF = 9.5  # the rider treats 9 as the edge; the band is a little wider
BODY_HEIGHT = 1.3  # the runner's body centre above its feet: where the magnet pulls coins

FILES = {}


def put(rel, data):
    FILES[rel] = data


def color(r, g, b, a=1.0):
    return [round(r, 3), round(g, 3), round(b, 3), a]


def material(name, rgb, shader="Standard", alpha=1.0, queue=None):
    m = {"shader": shader, "colors": {"_Color": color(*rgb, alpha)}}
    if queue is not None:
        m["renderQueue"] = queue
    put(MAT + name + ".mat.json", m)
    return MAT + name + ".mat.json"


def sky(name, horizon, zenith, ground, sun, size):
    put(MAT + name + ".mat.json", {"shader": "Skybox/Procedural", "colors": {
        "_HorizonColor": color(*horizon), "_ZenithColor": color(*zenith), "_GroundColor": color(*ground),
        "_SunColor": color(*sun)}, "floats": {"_SunSize": size}})
    return MAT + name + ".mat.json"


# ---------------------------------------------------------------- the road path
def anchor(i, n):
    a = 2 * math.pi * i / n
    rx, rz = 78 + 8 * math.sin(3 * a), 56 + 6 * math.cos(2 * a)
    return (rx * math.cos(a), 0.0, rz * math.sin(a))


def road_points(n=10):
    pts = []
    at = lambda i: anchor(i % n, n)
    for i in range(n):
        p, prv, nxt, nxt2 = at(i), at(i - 1), at(i + 1), at(i + 2)
        tan = [(nxt[k] - prv[k]) / 6 for k in range(3)]
        tan2 = [(nxt2[k] - p[k]) / 6 for k in range(3)]
        pts.append([round(v, 3) for v in p])
        pts.append([round(p[k] + tan[k], 3) for k in range(3)])
        pts.append([round(nxt[k] - tan2[k], 3) for k in range(3)])
    return pts


def bezier(pts, u):
    n = len(pts) // 3
    s = min(int(u), n - 1)
    t = u - s
    c = [pts[3 * s], pts[3 * s + 1], pts[3 * s + 2], pts[(3 * s + 3) % len(pts)]]
    m = 1 - t
    w = [m * m * m, 3 * m * m * t, 3 * m * t * t, t * t * t]
    return [sum(w[j] * c[j][k] for j in range(4)) for k in range(3)]


def samples(pts, count):
    """Points evenly spaced by arc length, with their unit tangent (xz)."""
    n = len(pts) // 3
    dense = [bezier(pts, n * i / 4000) for i in range(4001)]
    cum = [0.0]
    for i in range(1, len(dense)):
        cum.append(cum[-1] + math.dist(dense[i], dense[i - 1]))
    total = cum[-1]
    out, j = [], 0
    for i in range(count):
        d = total * i / count
        while cum[j + 1] < d:
            j += 1
        p = dense[j]
        q = dense[min(j + 1, len(dense) - 1)]
        tx, tz = q[0] - p[0], q[2] - p[2]
        l = math.hypot(tx, tz) or 1
        out.append((p, (tx / l, tz / l), d))
    return out, total


# ---------------------------------------------------------------- objects
class Ids:
    def __init__(self):
        self.n = 100

    def next(self):
        self.n += 1
        return self.n


ids = Ids()
ROAD_ID = 103  # the road's id: the third of the level's fixed ids


def obj(name, pos=(0, 0, 0), rot=(0, 0, 0), scale=(1, 1, 1), comps=None, children=None, **kw):
    return scenegen.obj(name, pos, rot, scale, comps or [], children or [], digits=(3, 2, 3), **kw)


def template(name, root):
    """Writes templates/runner/<name>.json (its one root object) and returns its path."""
    put(TPL + name + ".json", {"name": root["name"], "objects": [root]})
    return TPL + name + ".json"


def placer(name, tpl, spacing, offset, count):
    """Copies of a template along the road, made when the level loads (the row stays at the origin)."""
    return scenegen.obj(name, components=[{"type": "PlaceAlongPath", "template": tpl, "path": ROAD_ID,
                                           "spacing": round(spacing, 4), "offset": [round(v, 4) for v in offset],
                                           "count": count}])


def place(tpl, name, pos, rot=None, scale=None, overrides=None):
    return instance(tpl, name, pos, rot, scale, overrides, digits=(3, 2, 3))


def yaw_of(t):
    return math.degrees(math.atan2(t[0], t[1]))


def build():
    rnd = random.Random(7)
    m = {
        "grass": material("grass", (0.34, 0.56, 0.27)),
        "grass_dark": material("grass_dark", (0.27, 0.45, 0.22)),
        "hill": material("hill", (0.3, 0.48, 0.32)),
        "trunk": material("trunk", (0.42, 0.28, 0.16)),
        "leaves": material("leaves", (0.2, 0.48, 0.2)),
        "leaves2": material("leaves_light", (0.36, 0.6, 0.22)),
        "rock": material("rock", (0.55, 0.54, 0.52)),
        "pole": material("pole", (0.2, 0.22, 0.25)),
        "bulb": material("bulb", (1.0, 0.9, 0.65), shader="Unlit/Texture"),
        "coin": material("coin", (1.0, 0.85, 0.2)),
        "body": material("body", (0.2, 0.45, 0.95)),
        "skin": material("skin", (0.98, 0.8, 0.62)),
        "tower": material("tower", (0.86, 0.82, 0.74)),
        "roof": material("roof", (0.78, 0.25, 0.2)),
        "drone": material("drone", (0.95, 0.3, 0.5)),
        "line": material("line", (0.95, 0.95, 0.9)),
        "fog": material("horizontal_fog", (0.85, 0.88, 0.92), shader="Unlit/Texture", alpha=0.25, queue=3000),
        "backdrop": material("backdrop", (0.5, 0.6, 0.75), shader="Unlit/Texture"),
    }
    # The road's two looks per preset: top surface, then sides and bottom.
    looks = {
        "Day": dict(top=(0.3, 0.31, 0.34), side=(0.85, 0.85, 0.82),
                    sky=((0.82, 0.9, 0.97), (0.3, 0.55, 0.9), (0.4, 0.45, 0.35), (1, 0.95, 0.85), 3),
                    fog=False, fogColor=(0.8, 0.87, 0.95), fogStart=60, fogEnd=260, hfog=False,
                    hfogColor=(0.9, 0.92, 0.95, 0.2)),
        "Dusk": dict(top=(0.33, 0.28, 0.3), side=(0.9, 0.55, 0.35),
                     sky=((1.0, 0.62, 0.38), (0.35, 0.25, 0.5), (0.3, 0.22, 0.25), (1, 0.6, 0.3), 6),
                     fog=True, fogColor=(0.92, 0.6, 0.45), fogStart=20, fogEnd=150, hfog=True,
                     hfogColor=(1.0, 0.72, 0.55, 0.3)),
        "Night": dict(top=(0.16, 0.17, 0.22), side=(0.4, 0.45, 0.6),
                      sky=((0.12, 0.16, 0.3), (0.02, 0.03, 0.1), (0.05, 0.06, 0.08), (0.85, 0.9, 1), 2),
                      fog=True, fogColor=(0.06, 0.08, 0.16), fogStart=30, fogEnd=190, hfog=True,
                      hfogColor=(0.3, 0.4, 0.6, 0.2)),
    }
    presets = []
    for name, L in looks.items():
        low = name.lower()
        top = material("road_top_" + low, L["top"])
        side = material("road_side_" + low, L["side"])
        skym = sky("sky_" + low, *L["sky"])
        put(RES + name + ".asset.json", {"type": "EnvironmentPreset", "fields": {
            "horizontalFog": L["hfog"], "horizontalFogColor": color(*L["hfogColor"]),
            "fogStartDistance": L["fogStart"], "fogEndDistance": L["fogEnd"],
            "mainFog": L["fog"], "mainFogColor": color(*L["fogColor"]), "skybox": skym,
            "elementMaterial": m["backdrop"], "background": None, "isCameraBackground": False,
            "hasRoad": True, "RoadMat1": top, "RoadMat2": side}})
        presets.append(RES + name + ".asset.json")

    pts = road_points()
    ring, length = samples(pts, 400)
    objects = []
    CAM, SUN, ROAD, RIDER, PLAYER, AHEAD, JOY, KNOB, FOG, BACKG, SETTER, LABEL = (ids.next() for _ in range(12))
    assert ROAD == ROAD_ID
    unit = lambda n, comps, **kw: template(n, obj(n.capitalize(), comps=comps, **kw))
    t = {
        "meadow": unit("meadow", mesh("Plane", m["grass_dark"])),
        "hill": unit("hill", mesh("Sphere", m["hill"])),
        "rock": unit("rock", mesh("Sphere", m["rock"])),
        "dash": template("dash", obj("Dash", scale=(0.35, 0.02, 2.2), comps=mesh("Cube", m["line"]))),
        "coin": template("coin", obj("Coin", rot=(90, 0, 0), scale=(1.2, 0.12, 1.2), layer=COINS_LAYER,
                                     comps=mesh("Cylinder", m["coin"]))),
        # Trunk and crown are sized per tree by overrides.
        "tree": template("tree", obj("Tree", children=[
            obj("Trunk", comps=mesh("Cylinder", m["trunk"])), obj("Crown", comps=mesh("Sphere", m["leaves"]))])),
    }
    # The lamps flicker at three paces: one template, two variants overriding it.
    lamp = template("lamp", obj("Lamp", children=[
        obj("Pole", (0, 3, 0), scale=(0.25, 3, 0.25), comps=mesh("Cylinder", m["pole"])),
        obj("Bulb", (0, 6.2, 0), scale=(0.8, 0.8, 0.8), comps=mesh("Sphere", m["bulb"])),
        obj("Light", (0, 5.8, 0), comps=[
            {"type": "Light", "color": color(1, 0.82, 0.55), "intensity": 2, "range": 16, "lightType": 1},
            {"type": "LightParameter", "modifyIntensity": True, "intensities": [1.6, 2.4], "timeIntensity": 1.5}]),
    ]))
    lamps = [lamp] + [template("lamp_%d" % k, instance(lamp, "Lamp", overrides={
        "Light/LightParameter.timeIntensity": 1.5 + 0.25 * k})) for k in (1, 2)]

    # The scene pose is the preview's view of the tower; in play the follower takes over at once.
    objects.append(obj("Main Camera", (0, 30, -45), (30, 0, 0), tag="MainCamera", id=CAM, comps=[
        {"type": "Camera", "orthographic": False, "fieldOfView": 60, "nearClipPlane": 0.3, "farClipPlane": 700,
         "backgroundColor": color(0.5, 0.65, 0.85)},
        {"type": "TransformFollower", "target": RIDER, "targetLookAt": AHEAD, "offsetPosition": [0, 13, -22],
         "offsetRotation": [0, 1, 0], "offsetPositionSpace": 1, "lookAt": True}]))
    objects.append(obj("Sun", (0, 30, 0), (48, -35, 0), id=SUN, comps=[
        {"type": "Light", "intensity": 1.1, "color": color(1, 0.96, 0.88), "lightType": 0}]))

    # Ground, with darker patches and the horizontal fog layer just above it.
    objects.append(obj("Ground", (0, 0, 0), scale=(100, 1, 100), comps=mesh("Plane", m["grass"])))
    for i in range(7):
        a = rnd.uniform(0, 2 * math.pi)
        r = rnd.uniform(20, 140)
        objects.append(place(t["meadow"], "Meadow %d" % i, (r * math.cos(a), 0.02, r * math.sin(a)),
                             (0, rnd.uniform(0, 90), 0), (rnd.uniform(2, 4), 1, rnd.uniform(2, 4))))
    objects.append(obj("Horizontal Fog", (0, 0.8, 0), scale=(40, 1, 40), id=FOG, comps=mesh("Plane", m["fog"])))
    objects.append(obj("Camera Background", (0, 0, 0), id=BACKG, active=False, comps=mesh("Quad", m["backdrop"])))

    # The road: its path, the generated mesh, two materials (tagged for the presets).
    objects.append(obj("Road", (0, 0.3, 0), tag="Ground", id=ROAD, comps=[
        {"type": "BezierPath", "controlPoints": pts, "isClosed": True},
        {"type": "MeshFilter", "mesh": None},
        {"type": "MeshRenderer", "materials": [MAT + "road_top_day.mat.json", MAT + "road_side_day.mat.json"]},
        {"type": "RoadMeshCreator", "roadWidth": 2 * ROAD_HALF, "thickness": 0.5, "textureTiling": 0.1,
         "segmentsPerUnit": 0.5}]))
    # Centre-line dashes, a hair above the road's top.
    objects.append(placer("Dashes", t["dash"], length / 80, (0, 0.01, 0), 80))

    # Hills, trees and rocks outside the loop and in its middle, away from the road.
    def clear_of_road(x, z, margin):
        return all(math.hypot(x - p[0], z - p[2]) > ROAD_HALF + margin for p, _, _ in ring[::4])

    hills = 0
    while hills < 9:
        a = rnd.uniform(0, 2 * math.pi)
        a = 2 * math.pi * hills / 9 + rnd.uniform(-0.2, 0.2)
        r = rnd.uniform(190, 260)
        x, z = r * math.cos(a), r * math.sin(a)
        s = rnd.uniform(70, 120)
        objects.append(place(t["hill"], "Hill %d" % hills, (x, -s * 0.2, z), None, (s, s * 0.55, s)))
        hills += 1
    trees = 0
    tries = 0
    while trees < 70 and tries < 2000:
        tries += 1
        a = rnd.uniform(0, 2 * math.pi)
        r = rnd.uniform(10, 125)
        x, z = 1.15 * r * math.cos(a), 0.9 * r * math.sin(a)
        if not clear_of_road(x, z, 5) or math.hypot(x, z) < 14:
            continue
        h = rnd.uniform(2.5, 4.5)
        crown = rnd.uniform(2.2, 3.4)
        sizes = {"Trunk/Transform.localPosition": (0, h / 2, 0), "Trunk/Transform.localScale": (0.5, h / 2, 0.5),
                 "Crown/Transform.localPosition": (0, h + crown * 0.35, 0),
                 "Crown/Transform.localScale": (crown, crown * 1.15, crown)}
        overrides = {k: [round(v, 3) for v in x] for k, x in sizes.items()}
        if trees % 3 == 0:
            overrides["Crown/MeshRenderer.material"] = m["leaves2"]
        objects.append(place(t["tree"], "Tree %d" % trees, (x, 0, z), (0, rnd.uniform(0, 360), 0), None, overrides))
        trees += 1
    rocks = 0
    while rocks < 16:
        a = rnd.uniform(0, 2 * math.pi)
        r = rnd.uniform(15, 110)
        x, z = 1.2 * r * math.cos(a), 0.9 * r * math.sin(a)
        if not clear_of_road(x, z, 3) or math.hypot(x, z) < 14:
            continue
        s = rnd.uniform(1, 2.6)
        objects.append(place(t["rock"], "Rock %d" % rocks, (x, s * 0.3, z), (rnd.uniform(0, 30), rnd.uniform(0, 360), 0),
                             (s * 1.3, s * 0.8, s)))
        rocks += 1

    # Street lamps along the outer edge (the loop turns left, so outside is right),
    # every tenth of the road; lamp k % 3 flickers at its own pace.
    for p, tan, _ in ring[::40]:
        assert p[0] * tan[1] - p[2] * tan[0] > 0, "a lamp would stand inside the loop"
    for k in range(3):
        objects.append(placer("Lamps %d" % k, lamps[k], 3 * length / 10, (ROAD_HALF + 1.5, -0.3, k * length / 10),
                              4 if k == 0 else 3))

    # Coins in rows of four on the road after the start, each row in the next lane.
    coins = 0
    rows = []
    step = length / len(ring)
    for k in range((len(ring) + 11) // 12):
        first = max(12 * k, 6)
        n = len(range(first, min(12 * k + 12, len(ring)), 3))
        lane = [-4.5, 0, 4.5][k % 3]
        rows.append(placer("Coin Row %d" % k, t["coin"], 3 * step, (lane, 1.2, first * step), n))
        coins += n
    objects.append(obj("Coin Rows", children=rows))

    # The rider on the path, the player it follows and a point ahead to look at.
    start, st, _ = ring[2]
    objects.append(obj("Path Rider", (start[0], 0.3, start[2]), id=RIDER, comps=[
        {"type": "Minion", "pathCreator": ROAD, "target": PLAYER}]))
    objects.append(obj("Player", (start[0], 0.3, start[2]), (0, yaw_of(st), 0), id=PLAYER, comps=[
        {"type": "RunnerMovement", "m_Tpath": RIDER, "joystick": JOY, "joystickXSpeed": 8, "joystickYSpeed": 12,
         "joystickMinMagnitude": 0.1, "lookAtDirection": False},
        {"type": "CharacterMovement", "pathMinionPlayer": RIDER, "joysticSensitivityX": 9,
         "joysticSensitivityZ": 12, "limitXMin": -8, "limitXMax": 8},
        {"type": "RunnerPathLimiter", "path": ROAD},
        # The player stands on the road; the pull aims at the runner's body, 1.3 above its feet.
        {"type": "Magnet", "m_LayerMask": 1 << COINS_LAYER, "m_enableMagnet": True, "distanceToMagnet": 6,
         "distanceToDestroy": 1.2, "speedIncreaseMagnet": 0.5, "pullOffset": [0, BODY_HEIGHT, 0]}]))
    objects.append(obj("Look Ahead", (start[0], 0.3, start[2]), id=AHEAD, comps=[
        {"type": "TransformFollower", "target": RIDER, "targetLookAt": None, "offsetPosition": [0, 0, 14],
         "offsetPositionSpace": 1, "lookAt": False}]))
    # The runner's look: the character model as tall as the capsule and head were (2.6), on the road,
    # animated from the follower's own motion.
    objects.append(obj("Runner", (start[0], 0.3, start[2]), comps=[
        {"type": "TransformFollower", "target": PLAYER, "targetLookAt": AHEAD, "offsetPosition": [0, 0, 0],
         "offsetRotation": [0, 0, 0], "offsetPositionSpace": 0, "lookAt": True},
        {"type": "CharacterAnimation"}], children=[scenegen.character("Character", 2.6)]))

    # The landmark in the middle, a drone circling it on a waypoint loop.
    objects.append(obj("Tower", (0, 0, 0), children=[
        obj("Base", (0, 6, 0), scale=(6, 6, 6), comps=mesh("Cylinder", m["tower"])),
        obj("Top", (0, 13, 0), scale=(7.5, 1.2, 7.5), comps=mesh("Cylinder", m["roof"])),
        obj("Spire", (0, 16, 0), scale=(1, 4, 1), comps=mesh("Cylinder", m["tower"])),
        obj("Beacon", (0, 20.5, 0), scale=(1.6, 1.6, 1.6), comps=mesh("Sphere", m["bulb"])),
    ]))
    waypoints = []
    for k in range(8):
        a = 2 * math.pi * k / 8
        waypoints.append(obj("Waypoint %d" % k, (16 * math.cos(a), 10 + 2 * math.sin(2 * a), 16 * math.sin(a))))
    objects.append(obj("Path", (0, 0, 0), comps=[{"type": "EditorPathScript", "rayColor": color(1, 0.9, 0.2)}],
                       children=waypoints))
    objects.append(obj("Drone", (16, 10, 0), comps=[
        {"type": "MoveOnPathScript", "speed": 9, "rotationSpeed": 4, "isStart": True}], children=[
        obj("Hull", (0, 0, 0), scale=(1.6, 0.5, 2.2), comps=mesh("Sphere", m["drone"])),
        obj("Rotor L", (-1.3, 0.3, 0), scale=(1.4, 0.06, 1.4), comps=mesh("Cylinder", m["pole"])),
        obj("Rotor R", (1.3, 0.3, 0), scale=(1.4, 0.06, 1.4), comps=mesh("Cylinder", m["pole"])),
    ]))

    # Look: the setter (designer preset Day), the manager picking one of three.
    objects.append(obj("Environment", id=SETTER, comps=[
        {"type": "EnvironmentSetter", "environment": RES + "Day.asset.json", "HorizontalFog": FOG,
         "HorizontalFogMat": m["fog"], "BackG": BACKG},
        {"type": "EnvironmentManager", "env": presets, "envSet": SETTER, "isActive": True},
        {"type": "EnvironmentLights", "setter": SETTER, "sun": SUN, "presets": presets,
         "sunIntensities": [1.15, 0.8, 0.25], "sunColors": [color(1, 0.96, 0.88), color(1, 0.62, 0.4),
                                                           color(0.55, 0.65, 1)],
         "ambientColors": [color(0.42, 0.45, 0.5), color(0.4, 0.3, 0.35), color(0.17, 0.19, 0.3)]},
        {"type": "BackToMenu", "menuScene": 5}]))

    # Screen-space UI: the joystick, the coin counter, the Back button, inside the safe area.
    # Each has a dark backing and a light edge, so it reads on the day sky and on the night road.
    objects.append(obj("Canvas", comps=[
        {"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 0},
        {"type": "CanvasScaler", "uiScaleMode": 1, "referenceResolution": [1080, 1920], "matchWidthOrHeight": 1},
        {"type": "CanvasHelper"}],
        children=[obj("SafeArea", comps=[rect((0, 0), (1, 1), (0, 0), (0, 0))], children=[
            # Under the dark ring (siblings drawn first): a light rim round it for the night
            # road, a dark disc inside it for the day sky.
            obj("Stick Edge", comps=[
                rect((0.5, 0), (0.5, 0), (384, 384), (0, 330)),
                {"type": "Image", "sprite": "sprites/ui_dot_fill.png", "color": color(1, 1, 1, 0.5),
                 "raycastTarget": False}]),
            obj("Stick Backing", comps=[
                rect((0.5, 0), (0.5, 0), (340, 340), (0, 330)),
                {"type": "Image", "sprite": "sprites/ui_dot_fill.png", "color": color(0.05, 0.07, 0.14, 0.45),
                 "raycastTarget": False}]),
            obj("Joystick", id=JOY, comps=[
                rect((0.5, 0), (0.5, 0), (360, 360), (0, 330)),
                {"type": "Image", "sprite": "sprites/ui_ring_track.png", "color": color(1, 1, 1, 0.9)},
                {"type": "Joystick", "handle": KNOB, "handleRange": 1, "deadZone": 0}], children=[
                obj("Knob", id=KNOB, comps=[
                    rect((0.5, 0.5), (0.5, 0.5), (150, 150), (0, 0)),
                    {"type": "Image", "sprite": "sprites/ui_dot_fill.png", "color": color(1, 1, 1, 0.95),
                     "raycastTarget": False}])]),
            obj("Coin Edge", comps=[
                rect((1, 1), (1, 1), (342, 122), (-34, -54), pivot=(1, 1)),
                {"type": "Image", "sprite": "sprites/ui_button.png", "color": color(1, 0.86, 0.3, 0.9),
                 "raycastTarget": False}]),
            obj("Coin Panel", comps=[
                rect((1, 1), (1, 1), (330, 110), (-40, -60), pivot=(1, 1)),
                {"type": "Image", "sprite": "sprites/ui_button.png", "color": color(0.08, 0.09, 0.16, 0.9),
                 "raycastTarget": False}], children=[
                obj("Coins", id=LABEL, comps=[
                    rect((0, 0), (1, 1), (0, 0), (0, 0)),
                    {"type": "Text", "text": "Coins 0", "fontSize": 56, "alignment": 4,
                     "color": color(1, 0.86, 0.3), "raycastTarget": False},
                    {"type": "CoinCounter", "coinLayer": COINS_LAYER, "label": LABEL, "prefix": "Coins "}])]),
            obj("Back", comps=[
                rect((0, 1), (0, 1), (240, 110), (40, -60), pivot=(0, 1)),
                {"type": "Image", "sprite": "sprites/ui_button.png", "color": color(1, 1, 1, 0.9)},
                {"type": "SceneButton", "sceneIndex": 5}], children=[
                obj("Label", comps=[
                    rect((0, 0), (1, 1), (0, 0), (0, 0)),
                    {"type": "Text", "text": "Back", "fontSize": 50, "alignment": 4,
                     "color": color(0.15, 0.18, 0.3), "raycastTarget": False}])]),
            obj("Hint", comps=[
                rect((0.5, 0), (0.5, 0), (820, 80), (0, 80)),  # a phone's canvas is about 860 across
                {"type": "Text", "text": "Drag the stick, or arrows / WASD", "fontSize": 40, "alignment": 4,
                 "color": color(1, 1, 1, 0.85), "raycastTarget": False}]),
        ])]))

    put("scenes/runner.scene.json", {
        "name": "Runner",
        "renderSettings": {"shadows": True, "fog": False, "fogMode": 1, "fogColor": color(0.8, 0.87, 0.95), "fogStartDistance": 60,
                           "fogEndDistance": 260, "skybox": MAT + "sky_day.mat.json",
                           "ambientLight": color(0.42, 0.45, 0.5)},
        "objects": objects})
    return coins, length


def main():
    summary = []

    def outputs():
        coins, length = build()
        summary.append("runner: %d coins on a %.0f-unit road" % (coins, length))
        return FILES

    code = scenegen.main(__doc__.split("\n")[0], outputs)
    if "--check" not in sys.argv[1:]:
        print(summary[0])
    return code


if __name__ == "__main__":
    sys.exit(main())
