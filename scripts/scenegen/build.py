"""Builders of scene-file entries (docs/SCENE_FORMAT.md)."""


def rounded(v, digits):
    """A number or a list of numbers rounded to `digits` places (None: as given)."""
    if digits is None:
        return v if isinstance(v, (int, float)) else list(v)
    if isinstance(v, (int, float)):
        return round(v, digits)
    return [round(x, digits) for x in v]


def _transform(o, position, rotation, scale, digits):
    # digits: one count for all three, or (position, rotation, scale).
    dp, dr, ds = digits if isinstance(digits, tuple) else (digits, digits, digits)
    if position is not None:
        o["position"] = rounded(position, dp)
    if rotation is not None:
        # A single angle turns about z (the 2D scenes).
        o["rotation"] = [0, 0, rounded(rotation, dr)] if isinstance(rotation, (int, float)) else rounded(rotation, dr)
    if scale is not None:
        o["scale"] = rounded(scale, ds)


def obj(name, position=None, rotation=None, scale=None, components=(), children=(), digits=4, **keys):
    """An object entry. Transform parts left as None are left out (the loader's
    defaults); `keys` are the entry's other keys (id, tag, layer, active)."""
    o = {"name": name}
    o.update(keys)
    _transform(o, position, rotation, scale, digits)
    o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def instance(template, name, position=None, rotation=None, scale=None, overrides=None, digits=4, **keys):
    """An entry placing a template (overrides: {address: value}, see "Placing templates")."""
    o = {"template": template, "name": name}
    o.update(keys)
    _transform(o, position, rotation, scale, digits)
    if overrides:
        o["overrides"] = dict(overrides)
    return o


def mesh(primitive, material):
    """The MeshFilter and MeshRenderer of a built-in mesh."""
    return [{"type": "MeshFilter", "mesh": "primitives/" + primitive}, {"type": "MeshRenderer", "material": material}]


def rect(anchor_min, anchor_max=None, size=(0, 0), pos=(0, 0), pivot=(0.5, 0.5), digits=None):
    """A RectTransform; anchor_max defaults to anchor_min (a point anchor)."""
    return {"type": "RectTransform", "anchorMin": list(anchor_min),
            "anchorMax": list(anchor_min if anchor_max is None else anchor_max), "pivot": list(pivot),
            "sizeDelta": rounded(size, digits), "anchoredPosition": rounded(pos, digits)}
