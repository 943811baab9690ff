#!/usr/bin/env python3
"""Writes assets/models/character.gltf and its buffer character.bin: the games'
own animated character, a stylised humanoid of 19 joints (root "Hips"), one
skinned mesh of rounded segments in three materials, and three clips in this
order: "Idle" (2 s breathing loop), "Run" (a 0.7 s stride) and "Jump" (1 s).

The model is built in the engine's axes (y up, facing +z, its right hand at +x,
feet at y = 0, about 1.7 units tall) and written in the file's axes by
mirroring z, as the importer mirrors it back. Every joint's rest rotation is
the identity, so a clip's rotations turn about the model's own axes. The
script checks its quaternions and the bind pose before it writes anything.
Standard library only; `--check` reports whether the written files are up to
date, and the output is byte-identical on every run.
"""
import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(HERE))), "scripts"))
import scenegen  # noqa: E402

OUT = "models/character.gltf"
BIN = "models/character.bin"

# ------------------------------------------------------------------ the skeleton
# name, parent, world position at rest (engine axes). Left is -x.
SIDE_JOINTS = [  # name, parent (None: the chest / the hips), position for the left side
    ("Shoulder", "Chest", (-0.045, 1.38, 0.0)),
    ("UpperArm", "Shoulder", (-0.19, 1.38, 0.0)),
    ("Forearm", "UpperArm", (-0.21, 1.12, 0.0)),
    ("Hand", "Forearm", (-0.225, 0.87, 0.0)),
    ("Thigh", "Hips", (-0.095, 0.9, 0.0)),
    ("Shin", "Thigh", (-0.1, 0.5, 0.0)),
    ("Foot", "Shin", (-0.105, 0.09, 0.0)),
]


def skeleton():
    joints = [("Hips", None, (0.0, 0.95, 0.0)), ("Spine", "Hips", (0.0, 1.06, 0.0)),
              ("Chest", "Spine", (0.0, 1.22, 0.0)), ("Neck", "Chest", (0.0, 1.43, 0.0)),
              ("Head", "Neck", (0.0, 1.52, 0.0))]
    for side, sx in (("Left", 1), ("Right", -1)):
        for name, parent, (x, y, z) in SIDE_JOINTS:
            p = parent if parent in ("Chest", "Hips") else side + parent
            joints.append((side + name, p, (x * sx, y, z)))
    return joints


JOINTS = skeleton()
INDEX = {name: i for i, (name, _, _) in enumerate(JOINTS)}
WORLD = {name: pos for name, _, pos in JOINTS}


# ------------------------------------------------------------------ small maths
def add(a, b):
    return tuple(x + y for x, y in zip(a, b))


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def scale(a, s):
    return tuple(x * s for x in a)


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def norm(a):
    n = math.sqrt(dot(a, a))
    return scale(a, 1 / n)


def smooth(u):
    u = min(max(u, 0.0), 1.0)
    return u * u * (3 - 2 * u)


def qmul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz)


def euler(x, y, z):
    """Degrees, applied as the engine's Euler: z, then x, then y."""
    h = [math.radians(v) / 2 for v in (x, y, z)]
    qx = (math.sin(h[0]), 0, 0, math.cos(h[0]))
    qy = (0, math.sin(h[1]), 0, math.cos(h[1]))
    qz = (0, 0, math.sin(h[2]), math.cos(h[2]))
    return qmul(qmul(qy, qx), qz)


def mirror_q(q):
    """A rotation in the engine's axes, in the file's (z mirrored)."""
    return (-q[0], -q[1], q[2], q[3])


def mirror_v(v):
    return (v[0], v[1], -v[2])


def mat_trs(t, q):
    x, y, z, w = q
    return [[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w), t[0]],
            [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w), t[1]],
            [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y), t[2]],
            [0, 0, 0, 1]]


def mat_mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(4)) for j in range(4)] for i in range(4)]


# ------------------------------------------------------------------ the mesh
SKIN, SHIRT, CLOTH = 0, 1, 2  # materials: skin, shirt, trousers (and shoes, hair)


class Mesh:
    def __init__(self):
        self.pos, self.nrm, self.joints, self.weights = [], [], [], []
        self.tris = {SKIN: [], SHIRT: [], CLOTH: []}

    def vertex(self, p, n, influences):
        self.pos.append(p)
        self.nrm.append(n)
        inf = sorted(((w, j) for j, w in influences.items() if w > 1e-4), reverse=True)[:2]
        total = sum(w for w, _ in inf)
        js = [INDEX[j] for _, j in inf] + [0] * (4 - len(inf))
        ws = [w / total for w, _ in inf] + [0.0] * (4 - len(inf))
        self.joints.append(js)
        self.weights.append(ws)
        return len(self.pos) - 1


def blend(d, width):
    """The other joint's share at signed distance d (into this segment) from
    the joint they share: half at the joint, none a blend width inside, all of
    it a width beyond, so two segments meeting there agree."""
    u = d / width
    return 0.5 * (1 - smooth(u)) if u >= 0 else 0.5 + 0.5 * smooth(-u)


def capsule(mesh, a, b, radii, material, bone, parent=None, child=None, taper=1.0, sides=10, cap=3, body=4,
            width=None, direction=None):
    """A rounded tube from a to b: an elliptical section (radii along the two
    cross axes) that tapers to `taper` of its size at b, and half-ellipsoid caps.
    Weights go to `bone`, blending into `parent` about the bone's own joint and
    into `child` about the child's joint."""
    d = norm(direction or sub(b, a))
    length = math.sqrt(dot(sub(b, a), sub(b, a)))
    ref = (0.0, 0.0, 1.0) if abs(d[2]) < 0.9 else (0.0, 1.0, 0.0)
    u = norm(cross(ref, d))
    v = cross(d, u)
    width = width or max(0.04, 0.22 * length)

    def weights(p):
        w = {bone: 1.0}
        shares = []
        if parent:
            shares.append((parent, blend(dot(sub(p, WORLD[bone]), d), width)))
        if child:
            shares.append((child, blend(dot(sub(WORLD[child], p), d), width)))
        if shares:
            other, share = max(shares, key=lambda s: s[1])
            if share > 1e-4:
                w = {bone: 1 - share, other: share}
        return w

    # Rings from pole a to pole b: (centre along the axis, section scale, cap angle).
    rings = [(0.0, 1.0, -math.pi / 2 + (math.pi / 2) * i / cap) for i in range(1, cap + 1)]
    rings += [(length * i / body, 1 + (taper - 1) * i / body, 0.0) for i in range(1, body)]
    rings += [(length, taper, (math.pi / 2) * i / cap) for i in range(0 if length > 0 else 1, cap)]
    ring_index = []
    for s, k, th in rings:
        ru, rv = radii[0] * k, radii[1] * k
        rc = min(ru, rv)
        idx = []
        for j in range(sides):
            al = 2 * math.pi * j / sides
            cu, cv, ct, st = math.cos(al), math.sin(al), math.cos(th), math.sin(th)
            p = add(add(a, scale(d, s + rc * st)), add(scale(u, ru * ct * cu), scale(v, rv * ct * cv)))
            n = norm(add(scale(d, st / rc), add(scale(u, ct * cu / ru), scale(v, ct * cv / rv))))
            idx.append(mesh.vertex(p, n, weights(p)))
        ring_index.append(idx)
    pa = add(a, scale(d, -min(radii)))
    pb = add(a, scale(d, length + min(radii) * taper))
    pole_a = mesh.vertex(pa, scale(d, -1), weights(pa))
    pole_b = mesh.vertex(pb, d, weights(pb))
    tris = mesh.tris[material]
    for j in range(sides):
        k = (j + 1) % sides
        tris.append((pole_a, ring_index[0][j], ring_index[0][k]))
        tris.append((pole_b, ring_index[-1][k], ring_index[-1][j]))
        for r in range(len(ring_index) - 1):
            a0, a1 = ring_index[r][j], ring_index[r][k]
            b0, b1 = ring_index[r + 1][j], ring_index[r + 1][k]
            tris += [(a0, b0, b1), (a0, b1, a1)]


def sphere(mesh, c, r, material, bone, sides=14, cap=5):
    """A ball of radius r about c (a capsule of no length)."""
    capsule(mesh, add(c, (0, 0, 0)), c, (r, r), material, bone, sides=sides, cap=cap, body=1, direction=(0, 1, 0))


def build_mesh():
    m = Mesh()
    capsule(m, (0, 0.86, 0), (0, 1.03, 0), (0.16, 0.11), CLOTH, "Hips", child="Spine", width=0.05)
    capsule(m, (0, 1.0, 0), (0, 1.2, 0), (0.14, 0.1), SHIRT, "Spine", parent="Hips", child="Chest", width=0.05)
    capsule(m, (0, 1.2, 0), (0, 1.4, 0), (0.175, 0.11), SHIRT, "Chest", parent="Spine", taper=0.95, width=0.05)
    capsule(m, (0, 1.41, 0), (0, 1.53, 0), (0.048, 0.048), SKIN, "Neck", parent="Chest", child="Head", sides=8,
            width=0.03)
    # The head: a face ball, the hair a larger ball set back (so the face shows the way it looks), a nose.
    sphere(m, (0, 1.595, 0.012), 0.112, SKIN, "Head")
    sphere(m, (0, 1.612, -0.016), 0.116, CLOTH, "Head")
    sphere(m, (0, 1.585, 0.124), 0.02, SKIN, "Head", sides=8, cap=3)
    for side, sx in (("Left", 1), ("Right", -1)):
        J = lambda n: side + n  # noqa: E731
        P = lambda n: (WORLD[J(n)][0], WORLD[J(n)][1], WORLD[J(n)][2])  # noqa: E731
        capsule(m, P("Shoulder"), P("UpperArm"), (0.06, 0.06), SHIRT, J("Shoulder"), parent="Chest",
                child=J("UpperArm"), sides=8, width=0.04)
        capsule(m, P("UpperArm"), P("Forearm"), (0.062, 0.062), SHIRT, J("UpperArm"), parent=J("Shoulder"),
                child=J("Forearm"), taper=0.85, width=0.05)
        capsule(m, P("Forearm"), P("Hand"), (0.05, 0.05), SKIN, J("Forearm"), parent=J("UpperArm"),
                child=J("Hand"), taper=0.8, width=0.05)
        capsule(m, P("Hand"), add(P("Hand"), (-0.006 * sx, -0.09, 0.005)), (0.03, 0.045), SKIN, J("Hand"),
                parent=J("Forearm"), sides=8, width=0.03)
        capsule(m, P("Thigh"), P("Shin"), (0.09, 0.09), CLOTH, J("Thigh"), parent="Hips", child=J("Shin"),
                taper=0.78, width=0.06)
        capsule(m, P("Shin"), add(P("Foot"), (0, 0.01, 0)), (0.068, 0.068), CLOTH, J("Shin"), parent=J("Thigh"),
                child=J("Foot"), taper=0.78, width=0.06)
        x = WORLD[J("Foot")][0]
        capsule(m, (x, 0.05, -0.045), (x, 0.048, 0.15), (0.05, 0.05), CLOTH, J("Foot"), sides=10, width=0.03)
    return m


# ------------------------------------------------------------------ the clips
def rest_offset(name):
    parent = JOINTS[INDEX[name]][1]
    return WORLD[name] if parent is None else sub(WORLD[name], WORLD[parent])


def idle():
    """Breathing: the chest rises, the shoulders lift a little, the head nods, 2 s."""
    T, n = 2.0, 8
    keys = []
    for i in range(n + 1):
        p = 2 * math.pi * i / n
        b = math.sin(p)
        pose = {"Spine": (1.0 * b, 0, 0), "Chest": (-2.0 * b, 0, 0), "Neck": (1.0 * b, 0, 0), "Head": (1.5 * b, 0, 0)}
        for side, sx in (("Left", 1), ("Right", -1)):
            pose[side + "Shoulder"] = (0, 0, sx * 1.5 * b)
            pose[side + "UpperArm"] = (2.0 * b, 0, -sx * (4 + 1.0 * b))
            pose[side + "Forearm"] = (-8.0, 0, 0)
        keys.append((T * i / n, pose, (0, 0.95 - 0.006 * (1 - b) / 2, 0)))
    return "Idle", keys


def run():
    """A stride cycle of 0.7 s: the legs swing opposite each other, the arms
    counter-swing, the hips bounce twice and twist, the body leans into it."""
    T, n = 0.7, 12
    keys = []
    for i in range(n + 1):
        p = 2 * math.pi * i / n
        pose = {"Hips": (0, 7 * math.sin(p), 0), "Spine": (9, 0, 0), "Chest": (3, -10 * math.sin(p), 0),
                "Neck": (-6, 0, 0), "Head": (-4, 0, 0)}
        for side, sx in (("Left", 1), ("Right", -1)):
            s, c = sx * math.sin(p), sx * math.cos(p)
            # Thigh: forward is a negative turn about x. The knee folds most as
            # the leg swings through, the foot lifts its toes on the way.
            pose[side + "Thigh"] = (-8 - 38 * s, 0, 0)
            pose[side + "Shin"] = (12 + 32 * (1 + c), 0, 0)
            pose[side + "Foot"] = (-10 - 8 * s, 0, 0)
            pose[side + "UpperArm"] = (32 * s, 0, -sx * 8)
            pose[side + "Forearm"] = (-70 + 12 * s, 0, 0)
            pose[side + "Hand"] = (-10, 0, 0)
        keys.append((T * i / n, pose, (0, 0.935 + 0.025 * math.cos(2 * p), 0.0)))
    return "Run", keys


def jump():
    """Crouch, take off, tuck, reach for the ground, land, stand: 1 s."""
    def pose(thigh, shin, foot, spine, arm, forearm, hips_y):
        q = {"Spine": (spine, 0, 0), "Chest": (spine * 0.4, 0, 0), "Head": (-spine * 0.5, 0, 0)}
        for side, sx in (("Left", 1), ("Right", -1)):
            q[side + "Thigh"] = (thigh, 0, -sx * 3)
            q[side + "Shin"] = (shin, 0, 0)
            q[side + "Foot"] = (foot, 0, 0)
            q[side + "UpperArm"] = (arm, 0, -sx * 10)
            q[side + "Forearm"] = (forearm, 0, 0)
        return q, (0, hips_y, 0)
    frames = [
        (0.0, pose(0, 0, 0, 0, 0, -8, 0.95)),
        (0.18, pose(-55, 95, -40, 28, 45, -30, 0.68)),    # crouch, arms back
        (0.32, pose(5, 5, 25, -4, -140, -15, 0.97)),      # take-off: legs straight, arms up
        (0.52, pose(-80, 115, -10, 18, -70, -60, 0.95)),  # tuck
        (0.74, pose(-25, 25, 10, 6, -40, -20, 0.95)),     # reach for the ground
        (0.86, pose(-50, 85, -35, 24, 20, -40, 0.72)),    # land
        (1.0, pose(0, 0, 0, 0, 0, -8, 0.95)),
    ]
    return "Jump", [(t, q, h) for t, (q, h) in frames]


# ------------------------------------------------------------------ checks
def check_bind_pose(nodes, ibms):
    """Each joint's world matrix at rest times its inverse bind matrix is the identity."""
    parent = {}
    for i, n in enumerate(nodes):
        for c in n.get("children", []):
            parent[c] = i
    world = {}

    def world_of(i):
        if i not in world:
            n = nodes[i]
            local = mat_trs(n.get("translation", (0, 0, 0)), n.get("rotation", (0, 0, 0, 1)))
            world[i] = local if i not in parent else mat_mul(world_of(parent[i]), local)
        return world[i]

    for j, ibm in enumerate(ibms):
        m = mat_mul(world_of(j), [[ibm[c * 4 + r] for c in range(4)] for r in range(4)])
        err = max(abs(m[r][c] - (r == c)) for r in range(4) for c in range(4))
        if err > 1e-6:
            raise SystemExit("character.py: joint %s: world x inverse bind is off identity by %g" % (nodes[j]["name"], err))


def check_quaternion(q, where):
    if abs(math.sqrt(dot(q, q)) - 1) > 1e-6:
        raise SystemExit("character.py: %s: quaternion %r is not unit length" % (where, q))


def check_mesh(m):
    low = min(p[1] for p in m.pos)
    top = max(p[1] for p in m.pos)
    if abs(low) > 0.005 or not 1.68 <= top <= 1.75:
        raise SystemExit("character.py: the model spans y %.3f..%.3f, not 0..1.7" % (low, top))
    for i, w in enumerate(m.weights):
        if abs(sum(w) - 1) > 1e-6 or w[0] < w[1]:
            raise SystemExit("character.py: vertex %d: weights %r" % (i, w))


# ------------------------------------------------------------------ the file
def build():
    mesh = build_mesh()
    check_mesh(mesh)
    # In the file's axes; every triangle faces out (counter-clockwise seen from its normal's side).
    pos = [mirror_v(p) for p in mesh.pos]
    nrm = [mirror_v(n) for n in mesh.nrm]
    buf = bytearray()
    views, accessors = [], []

    def put(fmt, rows, kind, ctype, target=None, minmax=False):
        while len(buf) % 4:
            buf.append(0)
        off = len(buf)
        for r in rows:
            buf.extend(struct.pack("<" + fmt, *r))
        view = {"buffer": 0, "byteOffset": off, "byteLength": len(buf) - off}
        if target:
            view["target"] = target
        views.append(view)
        acc = {"bufferView": len(views) - 1, "componentType": ctype, "count": len(rows), "type": kind}
        if minmax:
            acc["min"] = [round(min(r[k] for r in rows), 6) for k in range(len(rows[0]))]
            acc["max"] = [round(max(r[k] for r in rows), 6) for k in range(len(rows[0]))]
        accessors.append(acc)
        return len(accessors) - 1

    F, UB, US = 5126, 5121, 5123
    attrs = {"POSITION": put("3f", pos, "VEC3", F, 34962, True), "NORMAL": put("3f", nrm, "VEC3", F, 34962),
             "JOINTS_0": put("4B", mesh.joints, "VEC4", UB, 34962),
             "WEIGHTS_0": put("4f", mesh.weights, "VEC4", F, 34962)}
    primitives = []
    for material in (SKIN, SHIRT, CLOTH):
        tris = []
        for t in mesh.tris[material]:
            a, b, c = (pos[i] for i in t)
            if dot(cross(sub(b, a), sub(c, a)), add(add(nrm[t[0]], nrm[t[1]]), nrm[t[2]])) < 0:
                t = (t[0], t[2], t[1])
            tris.append(t)
        idx = put("H", [(i,) for t in tris for i in t], "SCALAR", US, 34963)
        primitives.append({"attributes": attrs, "indices": idx, "material": material})

    nodes = []
    for name, parent, _ in JOINTS:
        node = {"name": name, "translation": [round(v, 6) for v in mirror_v(rest_offset(name))]}
        kids = [INDEX[n] for n, p, _ in JOINTS if p == name]
        if kids:
            node["children"] = kids
        nodes.append(node)
    # Joints are at rest unturned, so each inverse bind matrix is a translation (column-major).
    ibms = []
    for name, _, _ in JOINTS:
        x, y, z = mirror_v(WORLD[name])
        ibms.append([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -x, -y, -z, 1])
    check_bind_pose(nodes, ibms)
    ibm_acc = put("16f", ibms, "MAT4", F)
    nodes.append({"name": "Body", "mesh": 0, "skin": 0})

    animations = []
    for clip_name, keys in (idle(), run(), jump()):
        times = put("f", [(t,) for t, _, _ in keys], "SCALAR", F, minmax=True)
        samplers, channels = [], []
        animated = [n for n, _, _ in JOINTS if any(n in q for _, q, _ in keys)]
        for joint in animated:
            rows = []
            for t, q, _ in keys:
                rot = mirror_q(euler(*q.get(joint, (0, 0, 0))))
                check_quaternion(rot, "%s %s at %gs" % (clip_name, joint, t))
                rows.append(rot)
            # Neighbouring keys on the same side of the sphere, so LINEAR (slerp) takes the short way.
            for k in range(1, len(rows)):
                if dot(rows[k], rows[k - 1]) < 0:
                    rows[k] = scale(rows[k], -1)
            samplers.append({"input": times, "output": put("4f", rows, "VEC4", F), "interpolation": "LINEAR"})
            channels.append({"sampler": len(samplers) - 1, "target": {"node": INDEX[joint], "path": "rotation"}})
        samplers.append({"input": times, "output": put("3f", [mirror_v(h) for _, _, h in keys], "VEC3", F),
                         "interpolation": "LINEAR"})
        channels.append({"sampler": len(samplers) - 1, "target": {"node": INDEX["Hips"], "path": "translation"}})
        animations.append({"name": clip_name, "channels": channels, "samplers": samplers})

    def material(name, srgb):
        lin = [c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4 for c in srgb]
        return {"name": name, "pbrMetallicRoughness": {"baseColorFactor": [round(c, 4) for c in lin] + [1],
                                                       "metallicFactor": 0, "roughnessFactor": 0.7}}

    doc = {
        "asset": {"version": "2.0", "generator": "assets/art/tools/character.py"},
        "scene": 0, "scenes": [{"nodes": [len(nodes) - 1, INDEX["Hips"]]}], "nodes": nodes,
        "meshes": [{"name": "Body", "primitives": primitives}],
        "skins": [{"name": "Character", "joints": list(range(len(JOINTS))), "skeleton": INDEX["Hips"],
                   "inverseBindMatrices": ibm_acc}],
        "animations": animations,
        "materials": [material("Skin", (0.94, 0.74, 0.58)), material("Shirt", (0.96, 0.48, 0.16)),
                      material("Trousers", (0.3, 0.38, 0.62))],
        "accessors": accessors, "bufferViews": views,
        "buffers": [{"byteLength": len(buf), "uri": os.path.basename(BIN)}],
    }
    return {OUT: doc, BIN: bytes(buf)}, mesh


def main():
    stats = []

    def outputs():
        files, mesh = build()
        stats.append("character: %d joints, %d vertices, %d triangles" %
                     (len(JOINTS), len(mesh.pos), sum(len(t) for t in mesh.tris.values())))
        return files

    code = scenegen.main(__doc__.splitlines()[0], outputs)
    if "--check" not in sys.argv[1:]:
        print(stats[0])
    return code


if __name__ == "__main__":
    sys.exit(main())
