#!/usr/bin/env python3
"""Writes the pet companion, described once here: a small dog built from primitives
(Templates/Pet/Pet), its pose clips under Animations/Pet (sitting, trotting, running), its
sounds under Sounds/Pet (paw steps and a bark) and its minimap icon (Pictures/Minimap/Pet, a
white paw print with a dark outline that the map tints). The pet is an AI that only moves when
sent (a non-combatant standing watch, with no route and no weapon); its controller turns the
pet manager's orders into those moves. No colliders: it never blocks the player in an alley.
Sounds and pictures are synthesised with a fixed seed, so every run writes the same bytes.
Usage: tools/make_pet.py [data folder]"""
import json
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_shop_art import supersampled, write_png  # noqa: E402
from sound_synth import write_wav  # noqa: E402

RATE = 16000  # the pet's sounds

FUR = [0.78, 0.52, 0.26, 1]
DARK_FUR = [0.42, 0.25, 0.12, 1]
BELLY = [0.93, 0.86, 0.74, 1]
NOSE = [0.08, 0.06, 0.05, 1]
COLLAR = [0.1, 0.55, 0.95, 1]

LEG = 0.36        # hip to the sole of the paw
HIP_DROP = 0.06   # the hips and shoulders below the body's centre
BODY_Y = LEG + HIP_DROP  # the body's centre above the ground, standing


def shape(name, mesh, pos, scale, color, rotation=None):
    """A primitive: a box or sphere of size `scale`; a capsule or cylinder `scale` across and
    twice (capsule) or once (cylinder) its y scale long."""
    o = {"name": name, "position": pos, "scale": scale,
         "components": [{"type": "MeshRenderer", "mesh": mesh, "color": color}]}
    if rotation:
        o["rotation"] = rotation
    return o


def joint(name, pos, children, **rest):
    return {"name": name, "position": pos, "components": [dict({"type": "BodyJoint"}, **rest)], "children": children}


def leg(name, x, z, colour):
    return joint(name, [x, -HIP_DROP, z], [
        shape("Upper", "capsule", [0, -0.15, 0], [0.085, 0.165, 0.085], colour),
        shape("Paw", "sphere", [0, -LEG + 0.03, 0.025], [0.09, 0.06, 0.12], DARK_FUR),
    ])


def model(components):
    head = joint("Head", [0, 0.16, 0.05], [
        shape("Skull", "sphere", [0, 0.02, 0], [0.2, 0.19, 0.21], FUR),
        shape("Snout", "box", [0, -0.02, 0.13], [0.1, 0.09, 0.14], BELLY),
        shape("Nose", "sphere", [0, 0.01, 0.2], [0.05, 0.04, 0.04], NOSE),
        shape("Eye L", "sphere", [-0.05, 0.05, 0.09], [0.035, 0.035, 0.03], NOSE),
        shape("Eye R", "sphere", [0.05, 0.05, 0.09], [0.035, 0.035, 0.03], NOSE),
        shape("Ear L", "box", [-0.08, 0.1, -0.02], [0.05, 0.1, 0.03], DARK_FUR, [0, 0, -20]),
        shape("Ear R", "box", [0.08, 0.1, -0.02], [0.05, 0.1, 0.03], DARK_FUR, [0, 0, 20]),
    ])
    neck = joint("Neck", [0, 0.07, 0.27], [
        shape("Scruff", "capsule", [0, 0.07, 0.02], [0.13, 0.1, 0.13], FUR, [-30, 0, 0]),
        shape("Collar", "cylinder", [0, 0.03, 0.0], [0.15, 0.03, 0.15], COLLAR, [-30, 0, 0]),
        head,
    ], pitch=0)
    tail = joint("Tail", [0, 0.06, -0.27], [
        shape("Brush", "capsule", [0, 0.1, 0], [0.05, 0.13, 0.05], DARK_FUR),
    ], pitch=-35)
    body = joint("Body", [0, BODY_Y, 0], [
        shape("Trunk", "capsule", [0, 0, -0.02], [0.22, 0.28, 0.23], FUR, [90, 0, 0]),
        shape("Chest", "sphere", [0, -0.03, 0.2], [0.2, 0.2, 0.18], BELLY),
        neck, tail,
        leg("Leg FL", -0.075, 0.2, FUR), leg("Leg FR", 0.075, 0.2, FUR),
        leg("Leg BL", -0.075, -0.21, FUR), leg("Leg BR", 0.075, -0.21, FUR),
    ])
    return {"name": "Model", "components": list(components), "children": [body]}


JOINTS = {"body": "Body", "neck": "Body/Neck", "head": "Body/Neck/Head", "tail": "Body/Tail",
          "fl": "Body/Leg FL", "fr": "Body/Leg FR", "bl": "Body/Leg BL", "br": "Body/Leg BR"}


def clip(length, curves):
    """curves: {(joint, field): [[t, v], ...] or a constant}; every clip drives the same values,
    so cross-fades between them are complete."""
    base = {("body", "height"): BODY_Y, ("body", "pitch"): 0, ("neck", "pitch"): 0, ("head", "pitch"): 0,
            ("tail", "pitch"): -35, ("tail", "yaw"): 0, ("fl", "pitch"): 0, ("fr", "pitch"): 0,
            ("bl", "pitch"): 0, ("br", "pitch"): 0}
    base.update(curves)
    out = []
    for (j, field), keys in base.items():
        if not isinstance(keys, list):
            keys = [[0, keys]]
        out.append({"path": JOINTS[j], "component": "BodyJoint", "field": field, "keys": keys})
    return {"length": length, "wrapMode": "Loop", "curves": out}


def swing(length, amp, phase=0.0):
    """A limb swinging between -amp and amp, starting `phase` of the way into the cycle."""
    keys = []
    for k in range(5):
        t = k / 4
        keys.append([round(t * length, 4), round(amp * math.cos(2 * math.pi * (t + phase)), 3)])
    return keys


def clips():
    sit_pitch = -35  # the front up, the haunches on the ground
    wag = [[0, -12], [0.2, 12], [0.4, -12]]
    return {
        # Sitting: front legs upright, hind legs folded forward, looking ahead, the tail wagging
        # on the ground.
        "Sit": clip(0.4, {("body", "height"): 0.28, ("body", "pitch"): sit_pitch, ("neck", "pitch"): 15,
                          ("head", "pitch"): 12, ("tail", "pitch"): -70, ("tail", "yaw"): wag,
                          ("fl", "pitch"): -sit_pitch, ("fr", "pitch"): -sit_pitch, ("bl", "pitch"): -42,
                          ("br", "pitch"): -42}),
        # A trot: diagonal pairs together.
        "Walk": clip(0.5, {("fl", "pitch"): swing(0.5, 24), ("br", "pitch"): swing(0.5, 24),
                           ("fr", "pitch"): swing(0.5, 24, 0.5), ("bl", "pitch"): swing(0.5, 24, 0.5),
                           ("body", "height"): [[0, BODY_Y], [0.125, BODY_Y + 0.015], [0.25, BODY_Y],
                                                [0.375, BODY_Y + 0.015], [0.5, BODY_Y]],
                           ("tail", "yaw"): [[0, -8], [0.25, 8], [0.5, -8]]}),
        # A gallop: the front pair and the hind pair each together, the back rocking.
        "Run": clip(0.32, {("fl", "pitch"): swing(0.32, 45), ("fr", "pitch"): swing(0.32, 45, 0.08),
                           ("bl", "pitch"): swing(0.32, 45, 0.5), ("br", "pitch"): swing(0.32, 45, 0.58),
                           ("body", "pitch"): swing(0.32, 7, 0.25),
                           ("body", "height"): [[0, BODY_Y - 0.02], [0.08, BODY_Y + 0.03], [0.16, BODY_Y - 0.02],
                                                [0.24, BODY_Y + 0.03], [0.32, BODY_Y - 0.02]],
                           ("neck", "pitch"): 12, ("tail", "pitch"): -70}),
    }


def pet():
    animator = {"type": "Animator", "parameters": ["Attacking", "Run", "Walk", "Idle"],
                "parameterStates": ["Sit", "Run", "Walk", "Sit"], "transitionLength": 0.15}
    anims = {"type": "LegacyAnimation", "clips": ["Animations/Pet/" + c for c in ("Sit", "Walk", "Run")],
             "defaultClip": "Animations/Pet/Sit", "defaultFadeLength": 0.15}
    behaviour = {
        "type": "AI", "factionNum": 1, "nonCombatant": True, "standWatch": True, "leadPlayer": True,
        # Faster than the sprinting player (7.5): it runs ahead, then waits.
        "runSpeed": 8.5, "walkSpeed": 1.5, "pickNextDestDist": 3, "eyeHeight": 0.5, "useMecanim": True,
        "objectWithAnims": "Model", "footSteps": ["Sounds/Pet/Paw1", "Sounds/Pet/Paw2", "Sounds/Pet/Paw3"],
        "footStepVol": 0.35, "walkStepTime": 0.25, "runStepTime": 0.16, "vocalVol": 0.9}
    return {
        "name": "Pet",
        "components": [
            behaviour,
            {"type": "NavMeshAgent", "radius": 0.3, "height": 0.7, "angularSpeed": 540, "stoppingDistance": 0.3},
            {"type": "PetController", "barkSound": "Sounds/Pet/Bark"},
        ],
        "children": [model([animator, anims])],
    }


# ------------------------------------------------------------------ sounds

def paw(seed):
    """A soft pad on paving: a dull thump with a little grit."""
    rnd = random.Random(seed)
    out, lp = [], 0.0
    for i in range(int(0.07 * RATE)):
        t = i / RATE
        lp += (rnd.uniform(-1, 1) - lp) * 0.25
        thump = math.sin(2 * math.pi * (140 + 30 * seed) * t) * math.exp(-t / 0.018)
        out.append(0.5 * (0.6 * thump + 0.5 * lp * math.exp(-t / 0.01)))
    return out


def bark(seed=7):
    """Two short woofs: a buzzing voice that jumps up and falls, through two resonances."""
    rnd = random.Random(seed)
    out = []
    for start, length, f0 in ((0.0, 0.16, 520), (0.24, 0.13, 600)):
        while len(out) < int(start * RATE):
            out.append(0.0)
        phase, y1, y2, z1, z2 = 0.0, 0.0, 0.0, 0.0, 0.0
        n = int(length * RATE)
        for i in range(n):
            u = i / n
            f = f0 * (1.25 - 0.55 * u) if u > 0.15 else f0 * (0.8 + 3 * u)
            phase = (phase + f / RATE) % 1.0
            src = (2 * phase - 1) + 0.25 * rnd.uniform(-1, 1)
            env = min(1.0, i / (0.008 * RATE)) * math.exp(-3.5 * u)
            # Two resonators: the open mouth (about 900 Hz) and a higher one (2400 Hz).
            r1, c1 = math.exp(-math.pi * 220 / RATE), 2 * math.exp(-math.pi * 220 / RATE) * math.cos(2 * math.pi * 900 / RATE)
            r2, c2 = math.exp(-math.pi * 400 / RATE), 2 * math.exp(-math.pi * 400 / RATE) * math.cos(2 * math.pi * 2400 / RATE)
            y = (1 - r1) * src + c1 * y1 - r1 * r1 * y2
            y2, y1 = y1, y
            z = (1 - r2) * src + c2 * z1 - r2 * r2 * z2
            z2, z1 = z1, z
            out.append(env * (2.2 * y + 1.1 * z))
    peak = max(abs(s) for s in out)
    return [0.85 * s / peak for s in out]


# ------------------------------------------------------------------ the minimap icon

SIZE = 64
OUTLINE = 3.0


def paw_print(u, v):
    """Signed distance (pixels, negative inside) to a paw print: a pad and four toes."""
    c = SIZE / 2
    ellipse = lambda cx, cy, rx, ry: (math.hypot((u - cx) / rx, (v - cy) / ry) - 1) * min(rx, ry)
    shapes = [ellipse(c, c + 9, 15, 12)]
    for dx, dy in ((-16, -6), (-6, -16), (6, -16), (16, -6)):
        shapes.append(ellipse(c + dx, c + dy, 6.5, 8))
    return min(shapes)


def icon_shade(u, v):
    d = paw_print(u, v)
    if d > OUTLINE:
        return 0, 0, 0, 0
    if d > 0:
        return 0.05, 0.05, 0.05, 1
    return 1, 1, 1, 1


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
    folders = {k: os.path.join(root, *k.split("/")) for k in
               ("Templates/Pet", "Animations/Pet", "Sounds/Pet", "Pictures/Minimap")}
    for f in folders.values():
        os.makedirs(f, exist_ok=True)
    docs = {os.path.join(folders["Templates/Pet"], "Pet.json"): pet()}
    for name, c in clips().items():
        docs[os.path.join(folders["Animations/Pet"], name + ".anim.json")] = c
    for path, doc in docs.items():
        with open(path, "w") as f:
            json.dump(doc, f, indent=1)
            f.write("\n")
    for k in range(3):
        write_wav(os.path.join(folders["Sounds/Pet"], "Paw%d.wav" % (k + 1)), paw(k + 1), RATE, peak=None)
    write_wav(os.path.join(folders["Sounds/Pet"], "Bark.wav"), bark(), RATE, peak=None)
    write_png(os.path.join(folders["Pictures/Minimap"], "Pet.png"), SIZE, SIZE, supersampled(SIZE, SIZE, icon_shade))


if __name__ == "__main__":
    main()
