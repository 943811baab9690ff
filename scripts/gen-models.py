#!/usr/bin/env python3
"""Writes the engine's own sample model, assets/models/cart.gltf: a body of two
parts (paint and glass) on four wheels, and one unnamed node (an aerial), all
boxes, with the buffer embedded. Standard library only; `--check` reports
whether the written file is up to date."""
import base64
import os
import struct
import sys

import scenegen

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "assets", "models", "cart.gltf")


def box(cx, cy, cz, sx, sy, sz):
    """24 vertices (a normal per face), 36 indices."""
    pos, nrm, idx = [], [], []
    faces = [((1, 0, 0), (0, 1, 0), (0, 0, 1)), ((-1, 0, 0), (0, 0, 1), (0, 1, 0)),
             ((0, 1, 0), (0, 0, 1), (1, 0, 0)), ((0, -1, 0), (1, 0, 0), (0, 0, 1)),
             ((0, 0, 1), (1, 0, 0), (0, 1, 0)), ((0, 0, -1), (0, 1, 0), (1, 0, 0))]
    for n, u, v in faces:
        base = len(pos)
        for a, b in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            p = [n[k] + a * u[k] + b * v[k] for k in range(3)]
            pos.append((cx + p[0] * sx / 2, cy + p[1] * sy / 2, cz + p[2] * sz / 2))
            nrm.append(n)
        idx += [base, base + 1, base + 2, base, base + 2, base + 3]
    return pos, nrm, idx


def build():
    buf = bytearray()
    accessors, views = [], []

    def add(values, fmt, comps, kind, target):
        while len(buf) % 4:
            buf.append(0)
        off = len(buf)
        for v in values:
            buf.extend(struct.pack("<" + fmt * comps, *(v if comps > 1 else (v,))))
        views.append({"buffer": 0, "byteOffset": off, "byteLength": len(buf) - off, "target": target})
        acc = {"bufferView": len(views) - 1, "componentType": 5126 if fmt == "f" else 5123,
               "count": len(values), "type": kind}
        if kind == "VEC3" and fmt == "f":
            acc["min"] = [min(v[k] for v in values) for k in range(3)]
            acc["max"] = [max(v[k] for v in values) for k in range(3)]
        accessors.append(acc)
        return len(accessors) - 1

    def primitive(b, material):
        pos, nrm, idx = b
        return {"attributes": {"POSITION": add(pos, "f", 3, "VEC3", 34962), "NORMAL": add(nrm, "f", 3, "VEC3", 34962)},
                "indices": add(idx, "H", 1, "SCALAR", 34963), "material": material}

    meshes = [
        {"name": "body", "primitives": [primitive(box(0, 0, 0, 2, 0.5, 1), 0), primitive(box(-0.2, 0.45, 0, 1, 0.4, 0.9), 1)]},
        {"name": "wheel", "primitives": [primitive(box(0, 0, 0, 0.5, 0.5, 0.2), 2)]},
        {"name": "aerial", "primitives": [primitive(box(0, 0.4, 0, 0.05, 0.8, 0.05), 2)]},
    ]
    wheels = [("Wheel FL", 0.6, 0.5), ("Wheel FR", 0.6, -0.5), ("Wheel RL", -0.6, 0.5), ("Wheel RR", -0.6, -0.5)]
    nodes = [{"name": "Body", "mesh": 0, "translation": [0, 0.5, 0], "children": [1, 2, 3, 4, 5]}]
    nodes += [{"name": n, "mesh": 1, "translation": [x, -0.25, z]} for n, x, z in wheels]
    nodes.append({"mesh": 2, "translation": [-0.8, 0.25, 0.3]})  # unnamed: "Node 5"
    return {
        "asset": {"version": "2.0", "generator": "scripts/gen-models.py"},
        "scene": 0, "scenes": [{"nodes": [0]}], "nodes": nodes, "meshes": meshes,
        "materials": [
            {"name": "Paint", "pbrMetallicRoughness": {"baseColorFactor": [0.8, 0.2, 0.15, 1]}},
            {"name": "Glass", "pbrMetallicRoughness": {"baseColorFactor": [0.6, 0.8, 0.9, 1]}},
            {"name": "Rubber", "pbrMetallicRoughness": {"baseColorFactor": [0.1, 0.1, 0.1, 1]}},
        ],
        "accessors": accessors, "bufferViews": views,
        "buffers": [{"byteLength": len(buf),
                     "uri": "data:application/octet-stream;base64," + base64.b64encode(bytes(buf)).decode()}],
    }


def main():
    return scenegen.main(__doc__.splitlines()[0], lambda: {os.path.relpath(OUT, scenegen.ASSETS): build()})


if __name__ == "__main__":
    sys.exit(main())
