#!/usr/bin/env python3
"""Writes the town's moving scenery, built from primitives: townspeople who stroll round the
streets (Templates/Scenery/Townsman 1..3, a walk clip under Animations/Scenery) and cars that
drive round them (Templates/Scenery/Car 1..3, wheels turning). They carry no behaviour of their
own: a scene object with FollowWaypoints moves each one round its route. The townspeople have
no colliders (shots and the player pass by them); a car is solid, its collider kinematic so
that it moves with the car and stays out of the navigation bake.
Usage: tools/make_scenery.py [data folder]"""
import json
import os
import sys

SKIN = [0.86, 0.67, 0.53, 1]
HAIR = [0.2, 0.14, 0.1, 1]
SHOE = [0.12, 0.1, 0.09, 1]
# (shirt, trousers) of each townsman.
CLOTHES = [([0.3, 0.55, 0.35, 1], [0.25, 0.27, 0.35, 1]), ([0.85, 0.75, 0.35, 1], [0.35, 0.3, 0.25, 1]),
           ([0.55, 0.35, 0.6, 1], [0.2, 0.2, 0.22, 1])]
CAR_PAINT = [[0.75, 0.12, 0.1, 1], [0.15, 0.35, 0.65, 1], [0.88, 0.88, 0.85, 1]]
GLASS = [0.16, 0.21, 0.28, 1]
TYRE = [0.1, 0.1, 0.11, 1]
HUB = [0.6, 0.6, 0.62, 1]
LAMP = [1, 0.95, 0.75, 1]
TAIL_LAMP = [0.8, 0.05, 0.05, 1]

HIPS_Y = 0.92
WHEEL_R = 0.34
CAR_SPEED = 6.0  # metres per second, the speed the routes give the cars


def shape(name, mesh, pos, scale, color, rotation=None, unlit=False):
    r = {"type": "MeshRenderer", "mesh": mesh, "color": color}
    if unlit:
        r["unlit"] = True
    o = {"name": name, "position": pos, "scale": scale, "components": [r]}
    if rotation:
        o["rotation"] = rotation
    return o


def joint(name, pos, children, **rest):
    return {"name": name, "position": pos, "components": [dict({"type": "BodyJoint"}, **rest)], "children": children}


def townsman(index):
    shirt, trousers = CLOTHES[index]

    def leg(name, x):
        return joint(name, [x, -0.03, 0], [
            shape("Trouser", "box", [0, -0.42, 0], [0.15, 0.84, 0.16], trousers),
            shape("Shoe", "box", [0, -0.86, 0.05], [0.14, 0.09, 0.26], SHOE),
        ])

    def arm(name, x):
        return joint(name, [x, 0.5, 0], [
            shape("Sleeve", "box", [0, -0.26, 0], [0.11, 0.52, 0.12], shirt),
            shape("Hand", "sphere", [0, -0.56, 0], [0.1, 0.1, 0.1], SKIN),
        ])

    head = joint("Head", [0, 0.64, 0], [
        shape("Face", "sphere", [0, 0.03, 0], [0.22, 0.25, 0.22], SKIN),
        shape("Hair", "sphere", [0, 0.09, -0.02], [0.23, 0.17, 0.22], HAIR),
    ])
    torso = joint("Torso", [0, 0.06, 0], [
        shape("Shirt", "box", [0, 0.3, 0], [0.42, 0.58, 0.24], shirt), head, arm("Arm R", 0.27), arm("Arm L", -0.27),
    ])
    hips = joint("Hips", [0, HIPS_Y, 0], [
        shape("Belt", "box", [0, 0, 0], [0.36, 0.16, 0.22], trousers), leg("Leg L", -0.1), leg("Leg R", 0.1), torso,
    ])
    return {"name": "Townsman", "components": [
        {"type": "LegacyAnimation", "clips": ["Animations/Scenery/TownsmanWalk"],
         "defaultClip": "Animations/Scenery/TownsmanWalk"}], "children": [hips]}


def walk_clip():
    length = 1.1

    def swing(amp, phase):
        a, b = (-amp, amp) if phase == 0 else (amp, -amp)
        return [[0, a], [length / 2, b], [length, a]]

    bob = [[0, HIPS_Y - 0.02], [length / 4, HIPS_Y + 0.01], [length / 2, HIPS_Y - 0.02],
           [3 * length / 4, HIPS_Y + 0.01], [length, HIPS_Y - 0.02]]
    curves = {"Hips/Leg L": swing(22, 0), "Hips/Leg R": swing(22, 1), "Hips/Torso/Arm L": swing(18, 1),
              "Hips/Torso/Arm R": swing(18, 0)}
    out = [{"path": p, "component": "BodyJoint", "field": "pitch", "keys": k} for p, k in curves.items()]
    out.append({"path": "Hips", "component": "BodyJoint", "field": "height", "keys": bob})
    return {"length": length, "wrapMode": "Loop", "curves": out}


def car(index):
    paint = CAR_PAINT[index]
    kids = [
        shape("Body", "box", [0, 0.62, 0], [1.8, 0.72, 4.2], paint),
        shape("Cabin", "box", [0, 1.28, -0.2], [1.62, 0.62, 2.2], paint),
        shape("Windows", "box", [0, 1.3, -0.2], [1.66, 0.48, 2.24], GLASS),
        shape("Lamp L", "box", [-0.62, 0.72, 2.11], [0.34, 0.14, 0.04], LAMP, unlit=True),
        shape("Lamp R", "box", [0.62, 0.72, 2.11], [0.34, 0.14, 0.04], LAMP, unlit=True),
        shape("Tail Lamp L", "box", [-0.65, 0.75, -2.11], [0.3, 0.12, 0.04], TAIL_LAMP),
        shape("Tail Lamp R", "box", [0.65, 0.75, -2.11], [0.3, 0.12, 0.04], TAIL_LAMP),
    ]
    for name, x, z in (("Wheel FL", -0.86, 1.35), ("Wheel FR", 0.86, 1.35), ("Wheel BL", -0.86, -1.35),
                       ("Wheel BR", 0.86, -1.35)):
        kids.append(joint(name, [x, WHEEL_R, z], [
            shape("Tyre", "cylinder", [0, 0, 0], [WHEEL_R * 2, 0.22, WHEEL_R * 2], TYRE, [0, 0, 90]),
            shape("Hub", "box", [0, 0, 0], [0.24, 0.3, 0.3], HUB),
        ]))
    return {"name": "Car", "components": [
        {"type": "BoxCollider", "center": [0, 0.85, 0], "size": [1.8, 1.7, 4.2]},
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
        {"type": "LegacyAnimation", "clips": ["Animations/Scenery/WheelsTurn"], "defaultClip": "Animations/Scenery/WheelsTurn"}], "children": kids}


def wheels_clip():
    """One turn of the wheels, as long as the car takes to roll one circumference."""
    import math
    length = round(2 * math.pi * WHEEL_R / CAR_SPEED, 4)
    keys = [[0, 0], [length / 2, 180], [length, 360]]
    curves = [{"path": w, "component": "BodyJoint", "field": "pitch", "keys": keys}
              for w in ("Wheel FL", "Wheel FR", "Wheel BL", "Wheel BR")]
    return {"length": length, "wrapMode": "Loop", "curves": curves}


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
    templates = os.path.join(root, "Templates", "Scenery")
    anims = os.path.join(root, "Animations", "Scenery")
    os.makedirs(templates, exist_ok=True)
    os.makedirs(anims, exist_ok=True)
    docs = {os.path.join(anims, "TownsmanWalk.anim.json"): walk_clip(),
            os.path.join(anims, "WheelsTurn.anim.json"): wheels_clip()}
    for i in range(3):
        docs[os.path.join(templates, "Townsman %d.json" % (i + 1))] = townsman(i)
        docs[os.path.join(templates, "Car %d.json" % (i + 1))] = car(i)
    for path, doc in docs.items():
        with open(path, "w") as f:
            json.dump(doc, f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
