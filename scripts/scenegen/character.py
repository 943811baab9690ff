"""The character model placed in a scene (assets/models/character.gltf, written
by assets/art/tools/character.py), with the Animator its CharacterAnimation
feeds: states Idle, Run and Jump on the model's clips, switched by the bools
"moving" and "grounded" with short crossfades."""
from .build import instance

MODEL = "models/character.gltf"
HEIGHT = 1.7  # the model's height in its own units, feet at 0
CLAMP = 2  # WrapMode: Default 0, Loop 1, Clamp 2, PingPong 3


def animator():
    # The model's own clips, in the file's order; Jump plays once and holds its landing.
    states = [{"name": "Idle", "clip": MODEL + "#clip0"},
              {"name": "Run", "clip": MODEL + "#clip1"},
              {"name": "Jump", "clip": MODEL + "#clip2", "wrapMode": CLAMP}]
    transitions = [
        {"from": "Idle", "to": "Run", "parameter": "moving", "value": True, "duration": 0.2},
        {"from": "Run", "to": "Idle", "parameter": "moving", "value": False, "duration": 0.25},
        {"from": "", "to": "Jump", "parameter": "grounded", "value": False, "duration": 0.1},
        {"from": "Jump", "to": "Idle", "parameter": "grounded", "value": True, "duration": 0.2},
    ]
    return {"type": "Animator", "parameters": [{"name": "moving", "defaultBool": False},
                                               {"name": "grounded", "defaultBool": True}],
            "states": states, "transitions": transitions}


def character(name, height, position=(0, 0, 0)):
    """The model, feet at `position`, scaled to stand `height` tall."""
    s = height / HEIGHT
    # The Animator plays the clips: the model's own Animation (first clip on its own) stays still.
    return instance(MODEL, name, position, (0, 0, 0), (s, s, s), components=[animator()], digits=(3, 2, 4),
                    overrides={"Animation.playAutomatically": False})
