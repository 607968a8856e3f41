#!/usr/bin/env python3
"""Writes the soldier templates and their pose clips, built from primitives and described once
here: the enemy soldier (Templates/NPC/Soldier), a friendly soldier for tests
(Templates/NPC/FriendlySoldier), their dead bodies, a soldier on a patrol route
(Templates/NPC/PatrolSoldier), and the clips under Animations/Soldier (idle, walk, run, shoot, and
the plain and headshot deaths). The live and dead bodies share the names of their parts, so a
dead body takes over the pose of the soldier it replaces.
Usage: tools/make_soldier.py [data folder]"""
import json
import os
import sys

UNIFORM = [0.5, 0.52, 0.5, 1]        # tints the camouflage pattern dark: a dark figure on light streets
CAMO = "Materials/Camouflage"
ENEMY_VEST = [0.92, 0.18, 0.08, 1]   # reads at a distance against stone, brick and grass
ENEMY_BAND = [0.95, 0.22, 0.1, 1]    # armbands and a helmet band in the vest's colour
FRIEND_VEST = [0.15, 0.45, 0.85, 1]
FRIEND_BAND = [0.2, 0.55, 0.95, 1]
HELMET = [0.24, 0.27, 0.2, 1]
SKIN = [0.86, 0.67, 0.53, 1]
BOOT = [0.1, 0.09, 0.08, 1]
GUN = [0.07, 0.07, 0.08, 1]
FLASH = [1, 0.85, 0.35, 1]

HIPS_Y = 0.95  # the hips' height above the feet, standing


def shape(name, mesh, pos, scale, color, rotation=None, unlit=False, enabled=True, material=None):
    renderer = {"type": "MeshRenderer", "mesh": mesh, "color": color}
    if material:
        renderer["material"] = material
    if unlit:
        renderer["unlit"] = True
    if not enabled:
        renderer["enabled"] = False
    o = {"name": name, "position": pos, "scale": scale, "components": [renderer]}
    if rotation:
        o["rotation"] = rotation
    return o


class Body:
    """One soldier's model: `live` adds the body-part colliders, their damage and the flash."""

    def __init__(self, vest, live, root="."):
        self.vest, self.live, self.root = vest, live, root  # root: the soldier's path in its file
        self.band = ENEMY_BAND if vest == ENEMY_VEST else FRIEND_BAND

    def part(self, name, pos, children, collider=None, multiplier=None, head_shot=False, rest=None):
        comps = [dict({"type": "BodyJoint"}, **(rest or {}))]
        o = {"name": name, "position": pos, "components": comps, "children": children}
        if self.live and collider:
            o["layer"], o["tag"] = 13, "Flesh"
            comps.append(collider)
            damage = {"type": "LocationDamage", "AIComponent": self.root, "damageMultiplier": multiplier}
            if head_shot:
                damage["headShot"] = "Sounds/Combat/Headshot"
            comps.append(damage)
        return o

    def leg(self, name, x):
        return self.part(name, [x, -0.04, 0], [
            shape("Thigh", "box", [0, -0.43, 0], [0.15, 0.86, 0.17], UNIFORM, material=CAMO),
            shape("Boot", "box", [0, -0.86, 0.04], [0.16, 0.1, 0.27], BOOT),
        ])

    def rifle(self):
        kids = [
            shape("Receiver", "box", [0, 0, 0.12], [0.07, 0.11, 0.5], GUN),
            shape("Barrel", "box", [0, 0.01, 0.52], [0.035, 0.035, 0.34], GUN),
            shape("Stock", "box", [0, -0.02, -0.24], [0.06, 0.12, 0.22], GUN),
            shape("Magazine", "box", [0, -0.1, 0.14], [0.05, 0.15, 0.08], GUN),
        ]
        if self.live:
            kids.append(shape("Flash", "sphere", [0, 0.01, 0.8], [0.2, 0.2, 0.36], FLASH, unlit=True, enabled=False))
        # Held 40 degrees up from the line of the arm: low and ready with the arm at rest, level
        # with the arm raised to 50 degrees.
        return {"name": "Rifle", "position": [0, -0.5, 0.02], "rotation": [50, 0, 0], "children": kids}

    def arm(self, name, x, rest, extra=()):
        return self.part(name, [x, 0.52, 0], [
            shape("Sleeve", "box", [0, -0.25, 0], [0.12, 0.5, 0.13], UNIFORM, material=CAMO),
            shape("Armband", "box", [0, -0.1, 0], [0.13, 0.08, 0.14], self.band),
            shape("Hand", "sphere", [0, -0.53, 0], [0.1, 0.1, 0.1], SKIN),
        ] + list(extra), rest=rest)

    def model(self, components=()):
        head = self.part("Head", [0, 0.66, 0], [
            shape("Face", "sphere", [0, 0.02, 0], [0.23, 0.25, 0.23], SKIN),
            shape("Helmet", "sphere", [0, 0.1, -0.01], [0.28, 0.17, 0.3], HELMET),
            shape("Helmet Band", "cylinder", [0, 0.1, -0.01], [0.285, 0.025, 0.305], self.band),
        ], {"type": "SphereCollider", "center": [0, 0.03, 0], "radius": 0.15}, 6, head_shot=True)
        torso = self.part("Torso", [0, 0.08, 0], [
            shape("Chest", "box", [0, 0.3, 0], [0.4, 0.56, 0.24], UNIFORM, material=CAMO),
            shape("Vest", "box", [0, 0.32, 0], [0.43, 0.36, 0.28], self.vest),
            head,
            self.arm("Arm R", 0.27, {"pitch": -35}, [self.rifle()]),
            self.arm("Arm L", -0.27, {"pitch": -48, "yaw": 22}),
        ], {"type": "BoxCollider", "center": [0, 0.3, 0], "size": [0.5, 0.62, 0.3]}, 1)
        # Three body parts take hits: the head, the torso (arms in front of it hit it) and the
        # legs, one box on the hips.
        hips = self.part("Hips", [0, HIPS_Y, 0], [
            shape("Pelvis", "box", [0, 0, 0], [0.34, 0.2, 0.22], UNIFORM, material=CAMO),
            self.leg("Leg L", -0.1), self.leg("Leg R", 0.1), torso,
        ], {"type": "BoxCollider", "center": [0, -0.45, 0.02], "size": [0.38, 1.0, 0.24]}, 0.6)
        return {"name": "Model", "components": list(components), "children": [hips]}


JOINTS = {"hips": "Hips", "torso": "Hips/Torso", "head": "Hips/Torso/Head", "armR": "Hips/Torso/Arm R",
          "armL": "Hips/Torso/Arm L", "legL": "Hips/Leg L", "legR": "Hips/Leg R"}


def clip(length, wrap, curves, prefix=""):
    """curves: {(joint, field): [[t, v], ...] or a constant}."""
    out = []
    for (joint, field), keys in curves.items():
        if not isinstance(keys, list):
            keys = [[0, keys]]
        out.append({"path": prefix + JOINTS[joint], "component": "BodyJoint", "field": field, "keys": keys})
    return {"length": length, "wrapMode": wrap, "curves": out}


def pose(**over):
    """Every joint value that some pose clip moves, so that a cross-fade between two clips is
    complete (what no live clip moves stays at rest and is left out)."""
    base = {("hips", "height"): HIPS_Y, ("torso", "pitch"): 2,
            ("head", "pitch"): 0, ("armR", "pitch"): -35, ("armL", "pitch"): -48, ("armL", "yaw"): 22,
            ("legL", "pitch"): 0, ("legR", "pitch"): 0}
    for k, v in over.items():
        joint, field = k.split("_")
        base[(joint, field)] = v
    return base


def swing(length, amp, phase=0):
    half = length / 2
    a, b = (-amp, amp) if phase == 0 else (amp, -amp)
    return [[0, a], [half, b], [length, a]]


def bob(length, low, high):
    q = length / 4
    return [[0, low], [q, high], [2 * q, low], [3 * q, high], [length, low]]


def clips():
    live = {
        "Idle": clip(2.0, "Loop", pose(hips_height=[[0, HIPS_Y], [1, HIPS_Y - 0.012], [2, HIPS_Y]],
                                       torso_pitch=[[0, 2], [1, 3.5], [2, 2]])),
        "Walk": clip(1.0, "Loop", pose(legL_pitch=swing(1.0, 22), legR_pitch=swing(1.0, 22, 1),
                                       hips_height=bob(1.0, HIPS_Y - 0.02, HIPS_Y + 0.01), torso_pitch=4,
                                       armL_pitch=[[0, -44], [0.5, -52], [1, -44]])),
        "Run": clip(0.6, "Loop", pose(legL_pitch=swing(0.6, 40), legR_pitch=swing(0.6, 40, 1),
                                      hips_height=bob(0.6, HIPS_Y - 0.05, HIPS_Y + 0.01), torso_pitch=14,
                                      head_pitch=-10, armR_pitch=-40, armL_pitch=-55, armL_yaw=24)),
        # Rifle at the shoulder, a kick at each loop.
        "Shoot": clip(0.3, "Loop", pose(armR_pitch=[[0, -52], [0.05, -46], [0.3, -52]], armL_pitch=-68, armL_yaw=32,
                                        torso_pitch=[[0, 0], [0.05, -3], [0.3, 0]], head_pitch=4, legL_pitch=-9,
                                        legR_pitch=9, hips_height=HIPS_Y - 0.03)),
    }
    dead = {
        # Staggers, then sinks onto its side.
        "DeathSimple": clip(1.1, "ClampForever", {
            ("hips", "height"): [[0, HIPS_Y], [0.35, 0.84], [1.0, 0.2]],
            ("hips", "roll"): [[0, 0], [0.35, 8], [1.0, 86]],
            ("hips", "pitch"): [[0, 0], [1.0, 10]],
            ("torso", "pitch"): [[0, 2], [0.35, 22], [1.0, 12]],
            ("head", "pitch"): [[0, 0], [0.6, 28], [1.0, 16]],
            ("armR", "pitch"): [[0, -35], [0.5, -10], [1.0, -22]],
            ("armL", "pitch"): [[0, -48], [0.5, -20], [1.0, -62]],
            ("legL", "pitch"): [[0, 0], [0.35, -22], [1.0, -12]],
            ("legR", "pitch"): [[0, 0], [0.5, 16], [1.0, 6]],
        }, "Model/"),
        # The head snaps back and the body goes straight over backwards, arms flung up.
        "DeathHeadshot": clip(0.7, "ClampForever", {
            ("head", "pitch"): [[0, 0], [0.08, -55], [0.7, -30]],
            ("hips", "pitch"): [[0, 0], [0.1, -8], [0.7, -88]],
            ("hips", "height"): [[0, HIPS_Y], [0.1, HIPS_Y], [0.7, 0.15]],
            ("torso", "pitch"): [[0, 2], [0.1, -15], [0.7, -5]],
            ("armR", "pitch"): [[0, -35], [0.15, -120], [0.7, -168]],
            ("armL", "pitch"): [[0, -48], [0.15, -110], [0.7, -158]],
            ("legL", "pitch"): [[0, 0], [0.7, -10]],
            ("legR", "pitch"): [[0, 0], [0.7, -4]],
        }, "Model/"),
    }
    return live, dead


def soldier(name, vest, dead_template, ai, root="."):
    """The live soldier: behaviour on the root, the model below it. `root` is the soldier's path
    in the file that holds it ("." when it is the file's root)."""
    def ref(path):
        return path if root == "." else root + "/" + path

    animator = {"type": "Animator", "parameters": ["Attacking", "Run", "Walk", "Idle"],
                "parameterStates": ["Shoot", "Run", "Walk", "Idle"], "transitionLength": 0.2}
    anims = {"type": "LegacyAnimation", "clips": ["Animations/Soldier/" + c for c in ("Idle", "Walk", "Run", "Shoot")],
             "defaultClip": "Animations/Soldier/Idle", "defaultFadeLength": 0.2}
    behaviour = dict({
        "type": "AI", "runSpeed": 4.5, "walkSpeed": 1.4, "eyeHeight": 1.65, "shootRange": 30, "attackRange": 45,
        "listenRange": 30, "shootAngle": 4, "delayShootTime": 0.45, "shotDuration": 0.6, "useMecanim": True,
        "objectWithAnims": ref("Model"), "footSteps": ["Sounds/NPC/Step1", "Sounds/NPC/Step2", "Sounds/NPC/Step3"],
        "footStepVol": 0.55, "walkStepTime": 0.55, "runStepTime": 0.32, "tauntSnds": ["Sounds/NPC/Taunt1",
        "Sounds/NPC/Taunt2", "Sounds/NPC/Taunt3"], "alertSnds": ["Sounds/NPC/Alert1", "Sounds/NPC/Alert2"],
        "tauntChance": 0.35, "tauntDelay": 4}, **ai)
    return {
        "name": name, "layer": 13, "tag": "Flesh",
        "components": [
            behaviour,
            {"type": "NavMeshAgent", "radius": 0.4, "height": 1.85, "angularSpeed": 360, "stoppingDistance": 0.3},
            {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
            {"type": "NPCAttack", "muzzleFlash": ref("Model/Hips/Torso/Arm R/Rifle/Flash"), "firesnd": "Sounds/NPC/RifleShot",
             "damage": 6, "inaccuracy": 0.6, "fireRate": 0.12, "burstShots": 2, "randomShots": 3},
            {"type": "AudioSource", "playOnCreate": False, "spatialBlend": 1, "rolloffMode": 1, "maxDistance": 120},
            {"type": "CharacterDamage", "AIComponent": root, "hitPoints": 80, "deadReplacement": dead_template,
             "dieSound": "Sounds/Combat/NpcDie", "bodyStayTime": 12, "raymask": 8192},
        ],
        "children": [Body(vest, True, root).model([animator, anims])],
    }


def dead_body(name, vest):
    return {
        "name": name,
        "components": [
            {"type": "RemoveBody", "enabled": False},
            {"type": "LegacyAnimation", "clips": ["Animations/Soldier/DeathSimple", "Animations/Soldier/DeathHeadshot"],
             "playOnCreate": False},
            {"type": "DeadBodyAnimHandler", "simpleDeathAnim": "Animations/Soldier/DeathSimple",
             "headshotDeathAnim": "Animations/Soldier/DeathHeadshot"},
        ],
        "children": [Body(vest, False).model()],
    }


def patrol():
    """An enemy soldier with its own route: a 16 m by 10 m round, walked back and forth."""
    guard = soldier("Soldier", ENEMY_VEST, "Templates/NPC/SoldierDead", {"factionNum": 2, "waypointGroup": "Route"},
                    "Soldier")
    points = [[0, 0, 0], [16, 0, 0], [16, 0, 10], [0, 0, 10]]
    route = {"name": "Route", "components": [{"type": "WaypointGroup"}],
             "children": [{"name": "Point %d" % (i + 1), "position": p} for i, p in enumerate(points)]}
    return {"name": "Patrol", "children": [route, guard]}


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data")
    npc = os.path.join(root, "Templates", "NPC")
    anims = os.path.join(root, "Animations", "Soldier")
    os.makedirs(npc, exist_ok=True)
    os.makedirs(anims, exist_ok=True)
    files = {
        os.path.join(npc, "Soldier.json"): soldier("Soldier", ENEMY_VEST, "Templates/NPC/SoldierDead", {"factionNum": 2}),
        os.path.join(npc, "SoldierDead.json"): dead_body("Soldier Dead", ENEMY_VEST),
        os.path.join(npc, "FriendlySoldier.json"): soldier("Friendly Soldier", FRIEND_VEST,
                                                           "Templates/NPC/FriendlySoldierDead", {
            "factionNum": 1, "followOnUse": True, "followFx1": "Sounds/NPC/Follow", "followFx2": "Sounds/NPC/Follow2",
            "stayFx1": "Sounds/NPC/Stay", "stayFx2": "Sounds/NPC/Stay2", "moveToFx1": "Sounds/NPC/MoveTo",
            "moveToFx2": "Sounds/NPC/MoveTo2", "jokeFx": "Sounds/NPC/Joke1", "jokeFx2": "Sounds/NPC/Joke2",
            "alertSnds": [], "tauntSnds": []}),
        os.path.join(npc, "FriendlySoldierDead.json"): dead_body("Friendly Soldier Dead", FRIEND_VEST),
        os.path.join(npc, "PatrolSoldier.json"): patrol(),
    }
    live, dead = clips()
    for name, c in list(live.items()) + list(dead.items()):
        files[os.path.join(anims, name + ".anim.json")] = c
    for path, doc in files.items():
        with open(path, "w") as f:
            json.dump(doc, f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
