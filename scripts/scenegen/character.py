"""The character model placed in a scene (assets/models/character.gltf, written
by assets/art/tools/character.py), with the Animator its CharacterAnimation
feeds: states Idle, Run and Jump on the bools "moving" and "grounded"."""
from .build import instance

MODEL = "models/character.gltf"
HEIGHT = 1.7  # the model's height in its own units, feet at 0


def animator():
    # The states carry no clip yet (an empty motion): the model's clips
    # ("models/character.gltf#clip0".."#clip2") join them once glTF clips load.
    states = [{"name": n, "motion": {}} for n in ("Idle", "Run", "Jump")]
    transitions = [
        {"from": "Idle", "to": "Run", "parameter": "moving", "value": True},
        {"from": "Run", "to": "Idle", "parameter": "moving", "value": False},
        {"from": "", "to": "Jump", "parameter": "grounded", "value": False},
        {"from": "Jump", "to": "Idle", "parameter": "grounded", "value": True},
    ]
    return {"type": "Animator", "parameters": [{"name": "moving", "defaultBool": False},
                                               {"name": "grounded", "defaultBool": True}],
            "states": states, "transitions": transitions}


def character(name, height, position=(0, 0, 0)):
    """The model, feet at `position`, scaled to stand `height` tall."""
    s = height / HEIGHT
    return instance(MODEL, name, position, (0, 0, 0), (s, s, s), components=[animator()], digits=(3, 2, 4))
