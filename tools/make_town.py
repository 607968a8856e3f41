#!/usr/bin/env python3
"""Writes the mission scene, data/Scenes/Town Scene.json: the town every mission is played in.

The town is a walled square of about 170 m: three streets each way, a central square with a
fountain where the main streets cross, and sixteen blocks. The four inner blocks hold the places
with upper levels: a car park with a deck reached by a ramp, a warehouse with a walkable roof and
an outside stair, a footbridge over the main avenue joining the two, and a town hall whose roof
terrace is reached by a stair. The outer blocks are rows of houses with alleys into back yards,
where the enemies come from, out of sight of the streets. Around them: parked cars, containers,
market stalls, lamps, trees, benches, crates and explosive barrels for cover.

Everything the mission code looks up is placed here too: the paired player and bomb spawn points
(each pair crosses the town by a different route), the enemy spawn points, the spawn trigger
volumes along the routes, the mission manager with its tuning, the NPC manager and the HUD (which
carries the minimap). The navigation mesh is baked from the static colliders when the scene first loads and
cached beside the scene (not in git); the corner darkening of the blocks is baked beside it too, by
the engine's tools/bake_darkening (run at the end when it is built), and shipped.

Surfaces are named (asphalt, plaster, brick, ...): each has a colour, and a material once the
data folder has one of that name (data/Materials/<Name>.json), so restyling the town is a matter
of the palette below. Run from anywhere: python3 tools/make_town.py [data folder]
"""
import json
import math
import os
import random
import subprocess
import sys

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")  # or the first argument

# ------------------------------------------------------------------ palette

SURFACES = {
    "Grass": ([0.33, 0.45, 0.27, 1], "Ground"),
    "Pavement": ([0.58, 0.57, 0.53, 1], "Pavement"),
    "Asphalt": ([0.2, 0.2, 0.22, 1], "Asphalt"),
    "Marking": ([0.86, 0.85, 0.8, 1], None),
    "Kerb": ([0.7, 0.69, 0.65, 1], "Concrete"),
    "Concrete": ([0.6, 0.6, 0.58, 1], "Concrete"),
    "DarkConcrete": ([0.42, 0.42, 0.41, 1], "Concrete"),
    "Wall": ([0.55, 0.53, 0.5, 1], "Concrete"),
    "Brick": ([0.58, 0.3, 0.22, 1], "FacadeBrick"),
    "Roof": ([0.46, 0.2, 0.15, 1], "RoofTiles"),
    "FlatRoof": ([0.36, 0.35, 0.34, 1], "Concrete"),
    "Glass": ([0.16, 0.21, 0.28, 1], None),
    "Door": ([0.33, 0.21, 0.12, 1], "Wood"),
    "Wood": ([0.5, 0.35, 0.2, 1], "Wood"),
    "Metal": ([0.45, 0.47, 0.5, 1], "Metal"),
    "DarkMetal": ([0.16, 0.17, 0.18, 1], "Metal"),
    "Water": ([0.25, 0.45, 0.6, 1], None),
    "Leaves": ([0.24, 0.42, 0.2, 1], None),
    "Bark": ([0.32, 0.23, 0.15, 1], "Wood"),
    "Hill": ([0.27, 0.36, 0.24, 1], "Ground"),
}
PLASTERS = [
    [0.86, 0.8, 0.66, 1], [0.8, 0.62, 0.38, 1], [0.8, 0.52, 0.44, 1], [0.6, 0.68, 0.74, 1],
    [0.62, 0.68, 0.55, 1], [0.88, 0.87, 0.84, 1], [0.74, 0.7, 0.62, 1], [0.7, 0.45, 0.36, 1],
]
CAR_COLOURS = [[0.7, 0.1, 0.1, 1], [0.15, 0.3, 0.6, 1], [0.85, 0.85, 0.82, 1], [0.2, 0.2, 0.22, 1],
               [0.75, 0.6, 0.15, 1], [0.3, 0.5, 0.35, 1], [0.55, 0.56, 0.6, 1]]
CONTAINER_COLOURS = [[0.65, 0.22, 0.15, 1], [0.15, 0.38, 0.55, 1], [0.2, 0.45, 0.25, 1], [0.75, 0.55, 0.15, 1]]
AWNING_COLOURS = [[0.75, 0.2, 0.18, 1], [0.2, 0.45, 0.7, 1], [0.85, 0.7, 0.2, 1], [0.25, 0.55, 0.3, 1]]


def has_material(name):
    return name is not None and os.path.exists(os.path.join(DATA, "Materials", name + ".json"))


def rnd3(v):
    return [round(float(x), 3) for x in v]


# A house wall wears the facade material, whose texture draws its windows (one a tile); where the
# data folder has none, the wall is plain and the houses get window panes of their own.
FACADE = "FacadePlaster"
FACADE_WINDOWS = has_material(FACADE)


def renderer(surface, mesh="box", unlit=False, material=None):
    """`surface` names a palette entry (its colour and material), or is a colour (with the
    material given, or none)."""
    if isinstance(surface, str):
        colour, material = SURFACES[surface]
    else:
        colour = surface
    r = {"type": "MeshRenderer", "mesh": mesh, "color": colour}
    if has_material(material):
        r["material"] = "Materials/" + material
    if unlit:
        r["unlit"] = True
    return r


def part(name, pos, size, surface, solid=False, rot=None, mesh="box", unlit=False, material=None):
    """A leaf piece in world coordinates: a scaled primitive, solid when it has a box collider."""
    o = {"name": name, "position": rnd3(pos), "scale": rnd3(size),
         "components": [renderer(surface, mesh, unlit, material)]}
    if rot:
        o["rotation"] = rnd3(rot)
    if solid:
        o["components"].append({"type": "BoxCollider", "size": [1, 1, 1]})
    return o


def collider(name, pos, size):
    """A solid with no look of its own (inside a look made of smaller parts)."""
    return {"name": name, "position": rnd3(pos), "components": [{"type": "BoxCollider", "size": rnd3(size)}]}


def group(name, children, batch=True):
    """A block of parts at the origin, drawn as one merged mesh."""
    o = {"name": name, "components": [{"type": "StaticMeshBatch"}] if batch else [], "children": children}
    return o


def wedge(name, x0, x1, z0, z1, y0, y1, axis):
    """A solid ramp (triangle mesh): rising from y0 to y1 along +z (axis 'z', from z0 to z1), or
    along +x (axis 'x', from x0 to x1); negative spans fall instead. Triangles face out."""
    if axis == "z":
        lo = [(x0, y0, z0), (x1, y0, z0)]
        hi = [(x0, y1, z1), (x1, y1, z1)]
        base = [(x0, y0, z1), (x1, y0, z1)]
    else:
        lo = [(x0, y0, z1), (x0, y0, z0)]
        hi = [(x1, y1, z1), (x1, y1, z0)]
        base = [(x1, y0, z1), (x1, y0, z0)]
    verts = [lo[0], lo[1], hi[0], hi[1], base[0], base[1]]
    quads = [(0, 1, 3, 2), (2, 3, 5, 4), (0, 4, 5, 1)]
    tris = []
    centre = [sum(v[i] for v in verts) / 6 for i in range(3)]

    def add(a, b, c):
        va, vb, vc = verts[a], verts[b], verts[c]
        u = [vb[i] - va[i] for i in range(3)]
        w = [vc[i] - va[i] for i in range(3)]
        n = [u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]]
        out = [va[i] - centre[i] for i in range(3)]
        if sum(n[i] * out[i] for i in range(3)) < 0:
            b, c = c, b
        tris.extend([a, b, c])

    for a, b, c, d in quads:
        add(a, b, c)
        add(a, c, d)
    add(0, 2, 4)
    add(1, 5, 3)
    return {"name": name, "components": [{"type": "MeshCollider", "vertices": [rnd3(v) for v in verts],
                                          "triangles": tris}]}


# ------------------------------------------------------------------ layout

HALF = 85.0             # the inner face of the town wall
STREETS = [(-50.0, 10.0), (0.0, 12.0), (50.0, 10.0)]  # centre and width, both ways
SIDEWALK = 3.0
SQUARE = 19.0           # the central square: [-SQUARE, SQUARE] both ways
EYE = 1.6


def block_spans():
    """The building land between the streets and their sidewalks, west to east (or south to north)."""
    edges = [-HALF]
    for c, w in STREETS:
        edges += [c - w / 2 - SIDEWALK, c + w / 2 + SIDEWALK]
    edges.append(HALF)
    return [(edges[i], edges[i + 1]) for i in range(0, len(edges), 2)]


SPANS = block_spans()   # [(-85, -58), (-42, -9), (9, 42), (58, 85)]

occluders = []          # (x0, z0, x1, z1) footprints taller than the eye: the sight check


def solid_rect(x0, z0, x1, z1):
    occluders.append((min(x0, x1), min(z0, z1), max(x0, x1), max(z0, z1)))


rng = random.Random(20261224)


# Colours of the trim: window frames' surrounds, storey bands, cornices; the sills' stone.
TRIM = [0.9, 0.88, 0.82, 1]
SILL = [0.72, 0.7, 0.66, 1]
SHOP_GLASS = [0.3, 0.38, 0.45, 1]   # a shop's big pane, lighter than a room's window: it shows the sky
SHUTTERS = [[0.22, 0.4, 0.3, 1], [0.25, 0.35, 0.5, 1], [0.45, 0.3, 0.2, 1], [0.6, 0.58, 0.52, 1]]
BAY = 3.0               # the facade texture's bay and storey, metres (a window in the middle of each)
# Details that do not change the layout draw from their own random source, so the town's plan
# (and the walking routes over it) stays as it is whatever the details are.
deco = random.Random(1224)


def bays(face, x0, x1, z0, z1):
    """Centres, along the face, of the facade texture's whole window bays: the texture runs
    from the face's left edge seen from outside, one window in the middle of each 3 m."""
    lo, hi = (x0, x1) if face in "NS" else (z0, z1)
    width = hi - lo
    offs = [BAY * k + BAY / 2 for k in range(int(width // BAY) + 1) if BAY * k + BAY / 2 + 0.7 <= width]
    # The left edge seen from outside: south and east faces start at the low end.
    return [lo + u if face in "SE" else hi - u for u in offs]


def facade_windows(prefix, face, x0, x1, z0, z1, height, ground_door, shop, shutters=None):
    """Windows (and a door, or a shop front) on one face of a box building: a framed window box
    over each window the facade texture draws, with a stone sill under it and a lintel over it;
    the door or shop front takes the ground storey's middle bays."""
    out = []
    if face in "NS":
        sign = 1 if face == "N" else -1
        plane = z1 if face == "N" else z0
    else:
        sign = 1 if face == "E" else -1
        plane = x1 if face == "E" else x0
    a, b = (x0, x1) if face in "NS" else (z0, z1)
    width = b - a

    def at(u, y, w, h, out_by, d):
        """A box `w` wide, `h` high and `d` deep whose front stands `out_by` off the wall."""
        n = plane + sign * (out_by - d / 2)
        if face in "NS":
            return (u, y, n), (w, h, d)
        return (n, y, u), (d, h, w)

    centres = bays(face, x0, x1, z0, z1)
    floors = [f for f in range(int(height // BAY)) if BAY * f + 2.4 <= height - 0.35]
    mid = (a + b) / 2
    front = shop and width > 6
    door = min(centres, key=lambda u: abs(u - mid)) if centres and ground_door and not front else None
    for f in floors:
        for i, u in enumerate(centres):
            if f == 0 and (u == door or front):
                continue
            y = BAY * f + 1.6
            pos, size = at(u, y, 1.34, 1.44, 0.06, 0.12)
            out.append(part(f"{prefix} Window {f}.{i}", pos, size, [1, 1, 1, 1], material="Window"))
            pos, size = at(u, y - 0.78, 1.5, 0.1, 0.2, 0.24)
            out.append(part(f"{prefix} Sill {f}.{i}", pos, size, SILL))
            pos, size = at(u, y + 0.8, 1.5, 0.16, 0.1, 0.14)
            out.append(part(f"{prefix} Lintel {f}.{i}", pos, size, TRIM))
            if shutters:
                for side in (-1, 1):
                    pos, size = at(u + side * 0.98, y, 0.55, 1.5, 0.08, 0.06)
                    out.append(part(f"{prefix} Shutter {f}.{i}.{side}", pos, size, shutters))
    if front:
        glass_w = width - 2.5
        pos, size = at(mid, 1.5, glass_w, 2.0, 0.05, 0.1)
        out.append(part(f"{prefix} Shop Window", pos, size, SHOP_GLASS))
        pos, size = at(mid, 0.3, glass_w + 0.3, 0.6, 0.12, 0.16)
        out.append(part(f"{prefix} Shop Plinth", pos, size, "DarkConcrete"))
        pos, size = at(mid, 2.62, glass_w + 0.4, 0.25, 0.12, 0.16)
        out.append(part(f"{prefix} Shop Head", pos, size, TRIM))
        count = max(2, int(glass_w // 1.6))
        for k in range(count + 1):
            pos, size = at(mid - glass_w / 2 + glass_w * k / count, 1.5, 0.1, 2.0, 0.1, 0.1)
            out.append(part(f"{prefix} Mullion {k}", pos, size, "DarkMetal"))
        awning = rng.choice(AWNING_COLOURS)
        if face in "NS":
            out.append(part(f"{prefix} Awning", (mid, 2.9, plane + sign * 0.73), (width - 2, 0.12, 1.5), awning,
                            rot=(-12 * sign, 0, 0)))
        else:
            out.append(part(f"{prefix} Awning", (plane + sign * 0.73, 2.9, mid), (1.5, 0.12, width - 2), awning,
                            rot=(0, 0, 12 * sign)))
    elif door is not None:
        pos, size = at(door, 1.2, 1.36, 2.4, 0.07, 0.12)
        out.append(part(f"{prefix} Door", pos, size, [1, 1, 1, 1], material="Door"))
        pos, size = at(door, 2.6, 1.8, 0.14, 0.55, 0.55)
        out.append(part(f"{prefix} Door Canopy", pos, size, TRIM))
        pos, size = at(door, 0.07, 1.7, 0.14, 0.4, 0.4)
        out.append(part(f"{prefix} Door Step", pos, size, "Concrete"))
    return out


def building(name, x0, x1, z0, z1, height, fronts, shop=False, wall=None, pitched=None):
    """A solid box house or block: walls, windows on its street faces, storey bands, a plinth, a
    pitched roof or a flat one behind a cornice."""
    wall = wall or rng.choice(PLASTERS)
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    kids = [part("Walls", (cx, height / 2, cz), (x1 - x0, height, z1 - z0), wall, solid=True, material=FACADE)]
    solid_rect(x0, z0, x1, z1)
    shutters = deco.choice(SHUTTERS) if deco.random() < 0.3 else None
    for face in fronts:
        kids += facade_windows(face, face, x0, x1, z0, z1, height, True, shop and face == fronts[0], shutters)
    kids.append(part("Plinth", (cx, 0.3, cz), (x1 - x0 + 0.12, 0.6, z1 - z0 + 0.12), "DarkConcrete"))
    # A band at each storey's floor, where the facade texture draws the storey's line.
    for f in range(1, int((height - 0.5) // BAY) + 1):
        kids.append(part(f"Band {f}", (cx, BAY * f + 0.04, cz), (x1 - x0 + 0.1, 0.14, z1 - z0 + 0.1), TRIM))
    if pitched is None:
        pitched = rng.random() < 0.6 and min(x1 - x0, z1 - z0) < 13
    if pitched:
        along_x = (x1 - x0) >= (z1 - z0)
        a = ((z1 - z0) if along_x else (x1 - x0)) / 2  # half the span under the ridge
        length = (x1 - x0) if along_x else (z1 - z0)
        s = a * math.sqrt(2)
        # A square beam turned 45 degrees about the ridge: its upper half is the gable.
        if along_x:
            kids.append(part("Gable", (cx, height, cz), (length, s, s), wall, rot=(45, 0, 0), material="Plaster"))
        else:
            kids.append(part("Gable", (cx, height, cz), (s, s, length), wall, rot=(0, 0, 45), material="Plaster"))
        slab = s + 0.5
        off = a / 2 + 0.06
        for side in (-1, 1):
            if along_x:
                kids.append(part(f"Roof {side}", (cx, height + a / 2 + 0.08, cz + side * off),
                                 (length + 0.6, 0.16, slab), "Roof", rot=(45 * side, 0, 0)))
            else:
                kids.append(part(f"Roof {side}", (cx + side * off, height + a / 2 + 0.08, cz),
                                 (slab, 0.16, length + 0.6), "Roof", rot=(0, 0, -45 * side)))
        if rng.random() < 0.6:
            kids.append(part("Chimney", (cx + (x1 - x0) * 0.25, height + a * 0.8, cz + (z1 - z0) * 0.15),
                             (0.7, a * 0.9 + 0.6, 0.7), "Brick"))
    else:
        kids.append(part("Cornice", (cx, height + 0.15, cz), (x1 - x0 + 0.3, 0.3, z1 - z0 + 0.3), "FlatRoof"))
        kids.append(part("Cornice Lip", (cx, height - 0.12, cz), (x1 - x0 + 0.18, 0.16, z1 - z0 + 0.18), TRIM))
        if rng.random() < 0.5:
            kids.append(part("Roof Unit", (cx + rng.uniform(-1.5, 1.5), height + 0.8, cz + rng.uniform(-1.5, 1.5)),
                             (1.6, 1.0, 1.2), "Metal"))
        if rng.random() < 0.35:
            kids.append(part("Water Tank", (cx - (x1 - x0) * 0.2, height + 1.3, cz), (1.6, 1.3, 1.6), "DarkMetal",
                             mesh="cylinder"))
    return group(name, kids)


def row(prefix, edge, a0, a1, depth, front, out, with_alley, alley=4.0):
    """Houses along one street edge, from a0 to a1 along it, `depth` deep, with an alley into the
    yard behind when asked (its span is returned). `edge` is (axis, value) of the street face:
    ("x", -58) is a face at x = -58."""
    axis, face = edge
    inward = -1 if front in "EN" else 1  # from the street face into the block
    segments = [(a0, a1)]
    cut = None
    if with_alley:
        mid = (a0 + a1) / 2 + rng.uniform(-3, 3)
        cut = (mid - alley / 2, mid + alley / 2)
        segments = [(a0, cut[0]), (cut[1], a1)]
    count = 0
    for s0, s1 in segments:
        a = s0
        while s1 - a > 0.5:
            w = rng.uniform(7.0, 11.0)
            if s1 - a - w < 6:
                w = s1 - a
            b = a + w
            h = rng.choice([5.5, 6.5, 8.5, 9.5, 11.5, 12.5, 14.5])
            d = depth + rng.uniform(-1.5, 0.0)
            f0, f1 = sorted([face, face + inward * d])
            count += 1
            name = f"{prefix} House {count}"
            if axis == "x":
                out.append(building(name, f0, f1, a, b, h, front, shop=rng.random() < 0.3))
            else:
                out.append(building(name, a, b, f0, f1, h, front, shop=rng.random() < 0.3))
            a = b
    return cut


# ------------------------------------------------------------------ the pieces of the town

def ground_and_wall():
    objs = [{"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [220, 1, 220]}],
             "children": [part("Grass", (0, 0, 0), (220, 1, 220), "Grass")]}]
    wall = []
    t, h = 2.0, 6.0
    for name, pos, size in [("North", (0, h / 2, HALF + t / 2), (2 * HALF + 2 * t, h, t)),
                            ("South", (0, h / 2, -HALF - t / 2), (2 * HALF + 2 * t, h, t)),
                            ("East", (HALF + t / 2, h / 2, 0), (t, h, 2 * HALF)),
                            ("West", (-HALF - t / 2, h / 2, 0), (t, h, 2 * HALF))]:
        wall.append(part(f"Wall {name}", pos, size, "Wall", solid=True))
        wall.append(part(f"Wall {name} Top", (pos[0], h + 0.15, pos[2]), (size[0] + 0.3, 0.3, size[2] + 0.3),
                         "DarkConcrete"))
    # Hills beyond the wall give the town a horizon.
    for i in range(10):
        ang = i / 10 * 2 * math.pi + 0.3
        r = 125 + 15 * math.sin(i * 1.7)
        wall.append(part(f"Hill {i}", (math.sin(ang) * r, -6, math.cos(ang) * r), (70, 34 + 10 * math.cos(i), 55),
                         "Hill", mesh="sphere", rot=(0, math.degrees(ang), 0)))
    objs.append(group("Town Wall", wall))
    return objs


def streets():
    kids = [part("Pavement", (0, 0.01, 0), (2 * HALF, 0.02, 2 * HALF), "Pavement")]
    for c, w in STREETS:
        for axis in "xz":
            # The asphalt stops at the central square, which is paved right across.
            pieces = [(-HALF, HALF)] if c != 0 else [(-HALF, -SQUARE), (SQUARE, HALF)]
            for i, (a, b) in enumerate(pieces):
                mid, length = (a + b) / 2, b - a
                if axis == "x":  # a street running north-south at x = c
                    kids.append(part(f"Street x{c:g} {i}", (c, 0.02, mid), (w, 0.04, length), "Asphalt"))
                    for side in (-1, 1):
                        kids.append(part(f"Kerb x{c:g} {i} {side}", (c + side * (w / 2 + 0.1), 0.03, mid),
                                         (0.2, 0.06, length), "Kerb"))
                else:
                    kids.append(part(f"Street z{c:g} {i}", (mid, 0.02, c), (length, 0.04, w), "Asphalt"))
                    for side in (-1, 1):
                        kids.append(part(f"Kerb z{c:g} {i} {side}", (mid, 0.03, c + side * (w / 2 + 0.1)),
                                         (length, 0.06, 0.2), "Kerb"))
                # Dashes down the middle, clear of the crossings.
                u = a + 3
                while u < b - 3:
                    if all(abs(u - cc) > cw / 2 + 2 for cc, cw in STREETS):
                        if axis == "x":
                            kids.append(part(f"Dash x{c:g} {u:g}", (c, 0.045, u), (0.18, 0.01, 2.4), "Marking"))
                        else:
                            kids.append(part(f"Dash z{c:g} {u:g}", (u, 0.045, c), (2.4, 0.01, 0.18), "Marking"))
                    u += 6
    # Zebra crossings where the avenues meet the square.
    for s in (-1, 1):
        for i in range(6):
            off = (i - 2.5) * 1.8
            kids.append(part(f"Zebra N{s} {i}", (off, 0.045, s * (SQUARE + 2)), (0.9, 0.01, 3.2), "Marking"))
            kids.append(part(f"Zebra E{s} {i}", (s * (SQUARE + 2), 0.045, off), (3.2, 0.01, 0.9), "Marking"))
    return group("Streets", kids)


def central_square():
    kids = []
    kids.append(part("Square Paving", (0, 0.025, 0), (2 * SQUARE, 0.05, 2 * SQUARE), "Kerb"))
    # The fountain: a round basin, a column and its bowl.
    kids.append(part("Basin", (0, 0.35, 0), (7, 0.35, 7), "Concrete", mesh="cylinder"))
    kids.append(part("Basin Rim", (0, 0.72, 0), (7.3, 0.04, 7.3), "Kerb", mesh="cylinder"))
    kids.append(part("Water", (0, 0.68, 0), (6.5, 0.05, 6.5), "Water", mesh="cylinder"))
    kids.append(part("Column", (0, 1.5, 0), (0.8, 1.5, 0.8), "Concrete", mesh="cylinder"))
    kids.append(part("Bowl", (0, 2.9, 0), (2.4, 0.2, 2.4), "Concrete", mesh="cylinder"))
    kids.append(part("Bowl Water", (0, 3.1, 0), (2.1, 0.03, 2.1), "Water", mesh="cylinder"))
    kids.append(part("Top Column", (0, 3.6, 0), (0.35, 0.5, 0.35), "Concrete", mesh="cylinder"))
    kids.append(part("Top Bowl", (0, 4.1, 0), (1.1, 0.12, 1.1), "Concrete", mesh="cylinder"))
    kids.append(part("Jet", (0, 4.6, 0), (0.14, 0.5, 0.14), SPRAY, mesh="cylinder", unlit=True))
    kids.append(part("Jet Top", (0, 5.1, 0), (0.5, 0.3, 0.5), SPRAY, mesh="sphere", unlit=True))
    kids.append(collider("Fountain Solid", (0, 0.45, 0), (6.2, 0.9, 6.2)))
    kids.append(collider("Column Solid", (0, 1.5, 0), (0.8, 3.0, 0.8)))
    for sx in (-1, 1):
        for sz in (-1, 1):
            kids += tree(f"Square Tree {sx}{sz}", (sx * 13, sz * 13))
            kids += bench(f"Square Bench {sx}{sz}", (sx * 8.5, sz * 12.5), 0 if sz > 0 else 180)
            kids += planter(f"Planter {sx}{sz}", (sx * 16.5, sz * 8))
    return group("Central Square", kids)


def tree(name, at, scale=1.0):
    x, z = at
    h = 3.2 * scale
    return [part(f"{name} Trunk", (x, h / 2, z), (0.35, h / 2, 0.35), "Bark", mesh="cylinder"),
            collider(f"{name} Solid", (x, h / 2, z), (0.4, h, 0.4)),
            part(f"{name} Crown", (x, h + 1.2 * scale, z), (3.2 * scale, 3.0 * scale, 3.2 * scale), "Leaves",
                 mesh="sphere")]


def bench(name, at, yaw):
    x, z = at
    along_x = yaw in (0, 180)
    size = (2.0, 0.1, 0.55) if along_x else (0.55, 0.1, 2.0)
    back_off = 0.25 if yaw in (0, 90) else -0.25
    back = (x, 0.75, z + back_off) if along_x else (x + back_off, 0.75, z)
    back_size = (2.0, 0.45, 0.08) if along_x else (0.08, 0.45, 2.0)
    return [part(f"{name} Seat", (x, 0.45, z), size, "Wood"),
            part(f"{name} Back", back, back_size, "Wood"),
            part(f"{name} Legs", (x, 0.2, z), (size[0] * 0.9, 0.4, size[2] * 0.8), "DarkMetal"),
            collider(f"{name} Solid", (x, 0.5, z), (size[0], 1.0, size[2]))]


def planter(name, at):
    x, z = at
    return [part(f"{name} Box", (x, 0.4, z), (2.4, 0.8, 1.2), "Concrete", solid=True),
            part(f"{name} Hedge", (x, 1.0, z), (2.2, 0.6, 1.0), "Leaves")]


def car(name, at, yaw, colour=None):
    """A parked car: body, cabin and wheels; solid for cover."""
    x, z = at
    colour = colour or rng.choice(CAR_COLOURS)
    along_x = yaw in (90, 270)
    def sz(l, h, w):
        return (l, h, w) if along_x else (w, h, l)
    kids = [part(f"{name} Body", (x, 0.65, z), sz(4.2, 0.8, 1.8), colour),
            part(f"{name} Cabin", (x, 1.35, z), sz(2.2, 0.65, 1.65), colour),
            part(f"{name} Windows", (x, 1.37, z), sz(2.25, 0.5, 1.7), "Glass"),
            collider(f"{name} Solid", (x, 0.85, z), sz(4.2, 1.7, 1.8))]
    for i, (u, v) in enumerate([(-1.35, -0.9), (-1.35, 0.9), (1.35, -0.9), (1.35, 0.9)]):
        p = (x + u, 0.35, z + v) if along_x else (x + v, 0.35, z + u)
        kids.append(part(f"{name} Wheel {i}", p, (0.7, 0.12, 0.7), "DarkMetal", mesh="cylinder",
                         rot=(90, 0, 0) if along_x else (0, 0, 90)))
    return kids


LAMPS = []      # ((x, z), the axis its street runs along)


def lamp(name, at):
    x, z = at
    return [part(f"{name} Pole", (x, 2.5, z), (0.14, 2.5, 0.14), "DarkMetal", mesh="cylinder"),
            part(f"{name} Base", (x, 0.3, z), (0.3, 0.6, 0.3), "DarkMetal"),
            part(f"{name} Arm", (x, 4.85, z), (0.08, 0.3, 0.08), "DarkMetal"),
            part(f"{name} Hood", (x, 5.2, z), (0.7, 0.14, 0.7), "DarkMetal"),
            part(f"{name} Head", (x, 5.05, z), (0.5, 0.18, 0.5), [1, 0.95, 0.8, 1], unlit=True),
            collider(f"{name} Solid", (x, 2.5, z), (0.2, 5.0, 0.2))]


def container(name, at, along_x, colour=None, stacked=False):
    x, z = at
    colour = colour or rng.choice(CONTAINER_COLOURS)
    size = (6.0, 2.6, 2.4) if along_x else (2.4, 2.6, 6.0)
    y = 1.3 + (2.6 if stacked else 0)
    kids = [part(f"{name}", (x, y, z), size, colour, solid=True)]
    for i in range(5):
        u = (i - 2) * 1.2
        rib = (x + u, y, z) if along_x else (x, y, z + u)
        rib_size = (0.08, 2.5, 2.48) if along_x else (2.48, 2.5, 0.08)
        kids.append(part(f"{name} Rib {i}", rib, rib_size, [c * 0.8 for c in colour[:3]] + [1]))
    solid_rect(x - size[0] / 2, z - size[2] / 2, x + size[0] / 2, z + size[2] / 2)
    return kids


def railing(name, x0, z0, x1, z1, y, height=1.0):
    """A solid low wall (parapet) on a deck or roof edge, from (x0, z0) to (x1, z1)."""
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    size = (abs(x1 - x0) or 0.25, height, abs(z1 - z0) or 0.25)
    return part(name, (cx, y + height / 2, cz), size, "Concrete", solid=True)


def stair_steps(name, x0, x1, z0, z1, y0, y1, axis, surface="Concrete"):
    """The look of a flight of steps over a ramp wedge (the wedge is what is walked on)."""
    kids = []
    rise = y1 - y0
    n = max(2, int(round(abs(rise) / 0.22)))
    for i in range(n):
        top = y0 + rise * (i + 1) / n
        if axis == "z":
            a = z0 + (z1 - z0) * i / n
            b = z0 + (z1 - z0) * (i + 1) / n
            kids.append(part(f"{name} Step {i}", ((x0 + x1) / 2, top / 2, (a + b) / 2), (abs(x1 - x0), top, abs(b - a)),
                             surface))
        else:
            a = x0 + (x1 - x0) * i / n
            b = x0 + (x1 - x0) * (i + 1) / n
            kids.append(part(f"{name} Step {i}", ((a + b) / 2, top / 2, (z0 + z1) / 2), (abs(b - a), top, abs(z1 - z0)),
                             surface))
    return kids


DECK = 4.0      # car park deck, footbridge and warehouse roof: one level
HALL = 6.0      # the town hall's roof terrace


def car_park():
    """Block south-west of the square: an open deck on pillars, a ramp up from the cross street,
    cars parked below, and an office."""
    kids = []
    x0, x1, z0, z1 = -40.0, -12.0, -40.0, -24.0
    kids.append(part("Deck", ((x0 + x1) / 2, DECK - 0.2, (z0 + z1) / 2), (x1 - x0, 0.4, z1 - z0), "Concrete",
                     solid=True))
    kids.append(part("Deck Edge", ((x0 + x1) / 2, DECK - 0.45, (z0 + z1) / 2), (x1 - x0 + 0.2, 0.15, z1 - z0 + 0.2),
                     "DarkConcrete"))
    for i, x in enumerate([-38.5, -31.0, -23.5, -13.5]):
        for j, z in enumerate([-38.5, -32.0, -25.5]):
            kids.append(part(f"Pillar {i}{j}", (x, (DECK - 0.4) / 2, z), (0.6, DECK - 0.4, 0.6), "Concrete", solid=True))
    # Parapets, open where the ramp (north, x -38..-32) and the bridge (east, z -35..-32) arrive.
    kids.append(railing("Parapet South", x0, z0, x1, z0, DECK))
    kids.append(railing("Parapet West", x0, z0, x0, z1, DECK))
    kids.append(railing("Parapet North", -32.0, z1, x1, z1, DECK))
    kids.append(railing("Parapet East 1", x1, z0, x1, -35.0, DECK))
    kids.append(railing("Parapet East 2", x1, -32.0, x1, z1, DECK))
    # The ramp: from the cross street's sidewalk at z -10 up to the deck at z -24.
    kids.append(wedge("Ramp Solid", -38.0, -32.0, -10.0, -24.0, 0.0, DECK, "z"))
    slope = math.atan2(DECK, 14.0)
    kids.append(part("Ramp", (-35.0, DECK / 2 - 0.1, -17.0), (6.0, 0.25, math.hypot(14, DECK) + 0.2), "Concrete",
                     rot=(math.degrees(slope), 0, 0)))
    kids.append(part("Ramp Side", (-35.0, DECK / 2 - 0.6, -17.0), (6.0, 1.0, math.hypot(14, DECK) - 1.2),
                     "DarkConcrete", rot=(math.degrees(slope), 0, 0)))
    for side, x in (("West", -38.1), ("East", -31.9)):
        kids.append(part(f"Ramp Rail {side}", (x, DECK / 2 + 0.5, -17.0), (0.2, 1.0, math.hypot(14, DECK)), "Concrete",
                         solid=True, rot=(math.degrees(slope), 0, 0)))
    # Parking bay lines on the deck.
    for i in range(7):
        kids.append(part(f"Bay Line {i}", (-37.0 + i * 3.6, DECK + 0.01, -37.0), (0.12, 0.01, 4.5), "Marking"))
    objs = [group("Car Park", kids)]
    objs.append(building("Car Park Office", -30.0, -20.0, -21.0, -12.0, 8.0, "NE", wall=[0.7, 0.7, 0.68, 1],
                         pitched=False))
    cars = []
    for i, (x, z) in enumerate([(-35.0, -36.0), (-27.5, -36.5), (-20.0, -36.0), (-16.0, -28.5)]):
        cars += car(f"Deck Car {i}", (x, z), 0)
    for i, (x, z) in enumerate([(-34.0, -29.0), (-26.0, -35.5), (-19.5, -29.0)]):
        cars += [dict(p, position=[p["position"][0], p["position"][1] + DECK, p["position"][2]])
                 for p in car(f"Top Car {i}", (x, z), 90)]
    objs.append(group("Car Park Cars", cars))
    # The deck and the office hide what is behind them from street level.
    solid_rect(-30.0, -21.0, -20.0, -12.0)
    return objs


def footbridge():
    kids = []
    x0, x1, z0, z1 = -12.0, 12.0, -35.0, -32.0
    kids.append(part("Bridge Deck", (0, DECK - 0.2, (z0 + z1) / 2), (x1 - x0, 0.4, z1 - z0), "Concrete", solid=True))
    kids.append(part("Bridge Beam", (0, DECK - 0.6, (z0 + z1) / 2), (x1 - x0, 0.4, 1.2), "DarkConcrete"))
    kids.append(railing("Bridge Rail South", x0, z0, x1, z0, DECK, 1.1))
    kids.append(railing("Bridge Rail North", x0, z1, x1, z1, DECK, 1.1))
    for i, x in enumerate([-7.6, 7.6]):
        kids.append(part(f"Bridge Pier {i}", (x, (DECK - 0.8) / 2, (z0 + z1) / 2), (0.8, DECK - 0.8, 0.8), "Concrete",
                         solid=True))
    return group("Footbridge", kids)


def warehouse_yard():
    """Block south-east of the square: a warehouse with a walkable roof (the bridge lands on it,
    an outside stair climbs it), a second shed, and a fenced yard of containers."""
    objs = []
    kids = []
    x0, x1, z0, z1 = 12.0, 30.0, -40.0, -26.0
    kids.append(part("Warehouse Walls", ((x0 + x1) / 2, DECK / 2, (z0 + z1) / 2), (x1 - x0, DECK, z1 - z0),
                     "Metal", solid=True))
    solid_rect(x0, z0, x1, z1)
    kids.append(part("Warehouse Roof", ((x0 + x1) / 2, DECK + 0.02, (z0 + z1) / 2), (x1 - x0, 0.04, z1 - z0), "FlatRoof"))
    for i in range(3):
        kids.append(part(f"Shutter {i}", (15.5 + i * 5.5, 1.6, z1 + 0.04), (3.6, 3.0, 0.08), "Metal"))
    for i in range(4):
        kids.append(part(f"Band {i}", ((x0 + x1) / 2, 0.8 + i * 0.8, z0 - 0.04), (x1 - x0, 0.08, 0.08), "DarkMetal"))
    # Roof parapets, open at the bridge (west, z -35..-32) and the stair (east, z -40..-37).
    kids.append(railing("Roof Parapet South", x0, z0, x1, z0, DECK, 0.9))
    kids.append(railing("Roof Parapet North", x0, z1, x1, z1, DECK, 0.9))
    kids.append(railing("Roof Parapet West 1", x0, z0, x0, -35.0, DECK, 0.9))
    kids.append(railing("Roof Parapet West 2", x0, -32.0, x0, z1, DECK, 0.9))
    kids.append(railing("Roof Parapet East", x1, -37.0, x1, z1, DECK, 0.9))
    kids.append(part("Skylight", (21.0, DECK + 0.3, -33.0), (4.0, 0.5, 3.0), "Glass", solid=True))
    kids.append(part("Vent", (26.0, DECK + 0.6, -29.0), (1.4, 1.2, 1.4), "Metal", solid=True))
    # Outside stair: down from the roof's east edge (x 30) to the ground at x 41.
    kids.append(wedge("Stair Solid", 41.0, 30.0, -40.0, -37.0, 0.0, DECK, "x"))
    kids += stair_steps("Stair", 41.0, 30.0, -40.0, -37.0, 0.0, DECK, "x", "Metal")
    slope = math.degrees(math.atan2(DECK, 11.0))
    for side, z in (("North", -36.9), ("South", -40.1)):
        kids.append(part(f"Stair Rail {side}", (35.5, DECK / 2 + 0.5, z), (math.hypot(11.0, DECK), 1.0, 0.12), "DarkMetal",
                         solid=True, rot=(0, 0, -slope)))
    objs.append(group("Warehouse", kids))
    # Loading dock along the warehouse's yard side, with a ramp at its east end.
    dock = [part("Dock", (21.0, 0.6, -24.5), (16.0, 1.2, 3.0), "Concrete", solid=True),
            wedge("Dock Ramp Solid", 33.0, 29.0, -26.0, -23.0, 0.0, 1.2, "x"),
            part("Dock Ramp", (31.0, 0.55, -24.5), (4.3, 0.2, 3.0), "Concrete",
                 rot=(0, 0, -math.degrees(math.atan2(1.2, 4.0))))]
    objs.append(group("Loading Dock", dock))
    # The shed leaves a passage beside the stair.
    objs.append(building("Shed", 33.0, 42.0, -34.5, -26.0, 5.5, "E", wall=[0.5, 0.52, 0.55, 1], pitched=False))
    objs.append(group("Water Tower", water_tower((37.5, -30.2), 5.8)))
    # Containers: cover across the yard.
    yard = []
    yard += container("Container 1", (24.0, -17.5), True, CONTAINER_COLOURS[0])
    yard += container("Container 2", (24.0, -17.5), True, CONTAINER_COLOURS[1], stacked=True)
    yard += container("Container 3", (38.5, -20.0), False, CONTAINER_COLOURS[2])
    yard += container("Container 4", (30.5, -12.5), True, CONTAINER_COLOURS[3])
    yard += container("Container 5", (16.0, -22.0), True, CONTAINER_COLOURS[1])
    # Fence along the avenue side, with a gate.
    for i, (a, b) in enumerate([(-26.0, -21.0), (-14.0, -9.0)]):
        yard.append(part(f"Fence {i}", (9.6, 1.2, (a + b) / 2), (0.12, 2.4, b - a), "Metal", solid=True))
    objs.append(group("Yard", yard))
    return objs


SPRAY = [0.78, 0.88, 0.95, 1]


def clock_tower(at, height, width, stone):
    """A square tower `height` high with a clock on each face under its cornice, an open belfry
    on corner piers above it and a stepped spire with a flag: the landmark the whole town sees."""
    x, z = at
    half = width / 2
    kids = [part("Tower", (x, height / 2, z), (width, height, width), stone, solid=True, material="Plaster")]
    kids.append(part("Tower Cornice", (x, height + 0.3, z), (width + 0.6, 0.6, width + 0.6), TRIM))
    kids.append(part("Tower Band", (x, height - 4.6, z), (width + 0.2, 0.25, width + 0.2), TRIM))
    for face, (dx, dz) in (("S", (0, -1)), ("N", (0, 1)), ("E", (1, 0)), ("W", (-1, 0))):
        y = height - 2.3
        d = half + 0.05
        size = (2.6, 2.6, 0.1) if dx == 0 else (0.1, 2.6, 2.6)
        kids.append(part(f"Clock {face}", (x + dx * d, y, z + dz * d), size, [1, 1, 1, 1], material="ClockFace"))
        for k, wy in enumerate((height - 8.0, height - 12.0)):
            wsize = (1.0, 1.8, 0.12) if dx == 0 else (0.12, 1.8, 1.0)
            kids.append(part(f"Tower Window {face}{k}", (x + dx * (half + 0.04), wy, z + dz * (half + 0.04)), wsize,
                             [1, 1, 1, 1], material="Window"))
    base = height + 0.6
    for sx in (-1, 1):
        for sz in (-1, 1):
            kids.append(part(f"Belfry Pier {sx}{sz}", (x + sx * (half - 0.6), base + 1.6, z + sz * (half - 0.6)),
                             (1.0, 3.2, 1.0), stone, material="Plaster"))
    kids.append(part("Bell", (x, base + 1.8, z), (1.3, 1.3, 1.3), [0.6, 0.48, 0.22, 1], mesh="sphere"))
    kids.append(part("Belfry Roof", (x, base + 3.4, z), (width + 0.4, 0.4, width + 0.4), TRIM))
    top = base + 3.6
    for i, (w, h) in enumerate(((width - 1.0, 1.4), (width - 2.4, 1.6), (width - 3.6, 1.8), (0.9, 2.2))):
        kids.append(part(f"Spire {i}", (x, top + h / 2, z), (w, h, w), "Roof"))
        top += h
    kids.append(part("Flag Pole", (x, top + 1.5, z), (0.08, 1.5, 0.08), "DarkMetal", mesh="cylinder"))
    kids.append(part("Flag", (x + 0.6, top + 2.4, z), (1.2, 0.7, 0.04), [0.15, 0.35, 0.7, 1]))
    return kids


def water_tower(at, floor):
    """A riveted tank on braced legs standing on a roof at `floor`: the mark of the warehouse
    yard from anywhere in town."""
    x, z = at
    legs_top = floor + 7.0
    kids = []
    for sx in (-1, 1):
        for sz in (-1, 1):
            kids.append(part(f"Leg {sx}{sz}", (x + sx * 1.6, (floor + legs_top) / 2, z + sz * 1.6),
                             (0.3, legs_top - floor, 0.3), "DarkMetal"))
    for k, y in enumerate((floor + 2.3, floor + 4.7)):
        kids.append(part(f"Brace X {k}", (x, y, z - 1.6), (3.5, 0.14, 0.14), "DarkMetal"))
        kids.append(part(f"Brace X {k}b", (x, y, z + 1.6), (3.5, 0.14, 0.14), "DarkMetal"))
        kids.append(part(f"Brace Z {k}", (x - 1.6, y, z), (0.14, 0.14, 3.5), "DarkMetal"))
        kids.append(part(f"Brace Z {k}b", (x + 1.6, y, z), (0.14, 0.14, 3.5), "DarkMetal"))
    kids.append(part("Tank Floor", (x, legs_top + 0.1, z), (4.6, 0.2, 4.6), "DarkMetal"))
    kids.append(part("Tank", (x, legs_top + 1.9, z), (4.4, 1.7, 4.4), [0.55, 0.36, 0.26, 1], mesh="cylinder",
                     material="Metal"))
    kids.append(part("Tank Band", (x, legs_top + 1.2, z), (4.5, 0.08, 4.5), "DarkMetal", mesh="cylinder"))
    kids.append(part("Tank Roof", (x, legs_top + 3.6, z), (4.7, 1.4, 4.7), "DarkMetal", mesh="sphere"))
    kids.append(part("Ladder", (x + 2.25, (floor + legs_top + 3.5) / 2, z), (0.06, legs_top + 3.5 - floor, 0.5),
                     "DarkMetal"))
    return kids


def town_hall():
    """Block north-west of the square: the town hall with its clock tower and a roof terrace
    reached by a stair along its east side; a garden towards the square."""
    objs = []
    kids = []
    x0, x1, z0, z1 = -38.0, -21.0, 22.0, 38.0
    stone = [0.78, 0.74, 0.64, 1]
    kids.append(part("Hall Walls", ((x0 + x1) / 2, HALL / 2, (z0 + z1) / 2), (x1 - x0, HALL, z1 - z0), stone, solid=True,
                     material=FACADE))
    solid_rect(x0, z0, x1, z1)
    kids += facade_windows("South", "S", x0, x1, z0, z1, HALL, True, False)
    kids += facade_windows("West", "W", x0, x1, z0, z1, HALL, False, False)
    for i in range(4):
        kids.append(part(f"Column {i}", (-35.0 + i * 3.5, 2.4, z0 - 0.8), (0.6, 4.8, 0.6), [0.9, 0.88, 0.82, 1],
                         mesh="cylinder"))
    kids.append(part("Portico", (-29.75, 4.95, z0 - 0.8), (12.0, 0.3, 2.0), [0.9, 0.88, 0.82, 1]))
    kids.append(part("Terrace Floor", ((x0 + x1) / 2, HALL + 0.02, (z0 + z1) / 2), (x1 - x0, 0.04, z1 - z0), "Kerb"))
    # Terrace parapets, open where the stair arrives (east edge, z 35.5..38).
    kids.append(railing("Terrace Parapet South", x0, z0, x1, z0, HALL))
    kids.append(railing("Terrace Parapet North", -32.0, z1, x1, z1, HALL))
    kids.append(railing("Terrace Parapet West", x0, z0, x0, 32.0, HALL))
    kids.append(railing("Terrace Parapet East", x1, z0, x1, 35.5, HALL))
    # The clock tower on the terrace's north-west corner.
    kids.append(part("Tower", (-35.0, 8.0, 35.0), (6.0, 16.0, 6.0), stone, solid=True, material="Plaster"))
    kids += clock_tower((-35.0, 35.0), 16.0, 6.0, stone)
    # The stair: from the garden at z 21 up the east side to the terrace at z 38.
    kids.append(wedge("Stair Solid", -21.0, -18.0, 20.0, 36.0, 0.0, HALL, "z"))
    kids.append(part("Stair Landing", (-19.5, HALL - 0.2, 37.0), (3.0, 0.4, 2.0), stone, solid=True))
    kids += stair_steps("Stair", -21.0, -18.0, 20.0, 36.0, 0.0, HALL, "z", stone)
    slope = math.degrees(math.atan2(HALL, 16.0))
    kids.append(part("Stair Rail", (-17.9, HALL / 2 + 0.5, 28.0), (0.15, 1.0, math.hypot(16.0, HALL)), stone,
                     solid=True, rot=(-slope, 0, 0)))
    kids.append(railing("Landing Rail East", -18.0, 36.0, -18.0, 38.0, HALL))
    kids.append(railing("Landing Rail North", -21.0, 38.0, -18.0, 38.0, HALL))
    objs.append(group("Town Hall", kids))
    garden = []
    for i, (x, z) in enumerate([(-40.0, 12.0), (-33.0, 14.0), (-26.0, 12.0), (-40.0, 19.0)]):
        garden += tree(f"Garden Tree {i}", (x, z), 1.1)
    garden += bench("Garden Bench 0", (-30.0, 18.0), 180)
    garden += bench("Garden Bench 1", (-23.0, 14.0), 180)
    garden.append(part("Statue Base", (-34.0, 0.6, 18.0), (1.6, 1.2, 1.6), "Concrete", solid=True))
    garden.append(part("Statue", (-34.0, 2.1, 18.0), (0.6, 1.8, 0.6), "DarkMetal", mesh="capsule"))
    for i, (a, b) in enumerate([(-42.0, -36.0), (-30.0, -24.0)]):
        garden.append(part(f"Hedge {i}", ((a + b) / 2, 0.5, 9.6), (b - a, 1.0, 0.8), "Leaves", solid=True))
    objs.append(group("Town Hall Garden", garden))
    return objs


def market():
    """Block north-east of the square: an open market with stalls under a pavilion, houses on
    the far side."""
    objs = []
    kids = []
    # The pavilion: pillars and a roof high above the stalls.
    for i, x in enumerate([21.0, 29.0, 37.0]):
        for j, z in enumerate([16.0, 28.0]):
            kids.append(part(f"Pavilion Pillar {i}{j}", (x, 2.75, z), (0.5, 5.5, 0.5), "DarkMetal", solid=True))
    kids.append(part("Pavilion Roof", (29.0, 5.7, 22.0), (18.5, 0.3, 14.0), [0.55, 0.3, 0.22, 1]))
    kids.append(part("Pavilion Ridge", (29.0, 6.3, 22.0), (18.5, 0.9, 3.0), [0.5, 0.27, 0.2, 1]))
    stalls = [(23.0, 19.0), (27.0, 19.0), (33.0, 19.0), (23.0, 25.5), (33.0, 25.5), (37.0, 25.5)]
    for i, (x, z) in enumerate(stalls):
        colour = AWNING_COLOURS[i % len(AWNING_COLOURS)]
        kids.append(part(f"Stall {i} Counter", (x, 0.5, z), (3.0, 1.0, 1.2), "Wood", solid=True))
        kids.append(part(f"Stall {i} Goods", (x, 1.1, z), (2.6, 0.2, 0.9), [0.8, 0.55, 0.2, 1]))
        for sx in (-1, 1):
            kids.append(part(f"Stall {i} Post {sx}", (x + sx * 1.4, 1.2, z + 0.5), (0.08, 2.4, 0.08), "Wood"))
        kids.append(part(f"Stall {i} Awning", (x, 2.45, z), (3.3, 0.08, 1.9), colour, rot=(8, 0, 0)))
    objs.append(group("Market", kids))
    # Houses across the north side, facing the north street.
    houses = []
    a = 12.0
    n = 0
    for w in (9.0, 10.5, 10.5):
        n += 1
        houses.append(building(f"Market House {n}", a, a + w, 33.0, 42.0, rng.choice([8.5, 11.5, 12.5]), "NS",
                               shop=True))
        a += w
    houses.append(building("Market Corner", 36.0, 42.0, 9.0, 14.0, 6.5, "EN", shop=True, pitched=False))
    objs += merged("Market Houses", houses)
    return objs


def outer_blocks():
    """The twelve blocks around the edge: rows of houses on their street sides and a back yard
    towards the wall, reached by one alley whose view into the yard a garden wall screens.
    Returns the objects and the back yards (name, x0, z0, x1, z1)."""
    objs = []
    yards = []
    depth = 10.0
    for bi, (x0, x1) in enumerate(SPANS):
        for bj, (z0, z1) in enumerate(SPANS):
            if bi in (1, 2) and bj in (1, 2):
                continue
            prefix = f"Block {'WCCE'[bi]}{bi}{'SCCN'[bj]}{bj}"
            faces = [f for f, keep in (("N", bj < 3), ("S", bj > 0), ("E", bi < 3), ("W", bi > 0)) if keep]
            alley_face = rng.choice(faces)
            # Rows on the north and south faces take the corners; east and west fit between.
            yx0, yx1, yz0, yz1 = x0, x1, z0, z1
            if "N" in faces:
                yz1 = z1 - depth
            if "S" in faces:
                yz0 = z0 + depth
            if "E" in faces:
                yx1 = x1 - depth
            if "W" in faces:
                yx0 = x0 + depth
            spans = {"N": (("z", z1), x0, x1), "S": (("z", z0), x0, x1), "E": (("x", x1), yz0, yz1),
                     "W": (("x", x0), yz0, yz1)}
            walls = []
            for face in faces:
                edge, a0, a1 = spans[face]
                cut = row(f"{prefix} {face}", edge, a0, a1, depth, face, objs, face == alley_face)
                if cut:
                    # The garden wall: 2.5 m into the yard, across the alley's line of sight.
                    c, half = (cut[0] + cut[1]) / 2, (cut[1] - cut[0]) / 2 + 2.5
                    if face == "N":
                        walls.append(((c - half, yz1 - 2.6), (c + half, yz1 - 2.4)))
                    elif face == "S":
                        walls.append(((c - half, yz0 + 2.4), (c + half, yz0 + 2.6)))
                    elif face == "E":
                        walls.append(((yx1 - 2.6, c - half), (yx1 - 2.4, c + half)))
                    else:
                        walls.append(((yx0 + 2.4, c - half), (yx0 + 2.6, c + half)))
            for (wx0, wz0), (wx1, wz1) in walls:
                objs.append(group(f"{prefix} Garden Wall", [
                    part("Wall", ((wx0 + wx1) / 2, 1.3, (wz0 + wz1) / 2), (wx1 - wx0, 2.6, wz1 - wz0), "Brick",
                         solid=True)]))
                solid_rect(wx0, wz0, wx1, wz1)
            yards.append((prefix, yx0 + 1.2, yz0 + 1.2, yx1 - 1.2, yz1 - 1.2))
    return objs, yards


def merged(name, objs):
    """Buildings under one object that draws them all as one merged mesh a material: a few
    draws for a whole block instead of some for each house (the houses keep their names and
    colliders)."""
    return [group(name, [dict(o, components=[c for c in o["components"] if c["type"] != "StaticMeshBatch"])
                         for o in objs])]


def blocks_of(objs):
    """The houses and garden walls of the outer blocks, merged block by block."""
    blocks = {}
    for o in objs:
        blocks.setdefault(" ".join(o["name"].split(" ")[:2]), []).append(o)   # "Block W0S0"
    return [g for name, kids in blocks.items() for g in merged(name, kids)]


def yard_ground(yards):
    kids = []
    for name, x0, z0, x1, z1 in yards:
        kids.append(part(f"{name} Yard", ((x0 + x1) / 2, 0.03, (z0 + z1) / 2), (x1 - x0 + 2.4, 0.04, z1 - z0 + 2.4),
                         "Grass"))
    return group("Yards", kids)


def street_props():
    """Lamps along the sidewalks, trees on the avenues, parked cars at the kerbs."""
    kids = []
    n = 0
    for c, w in STREETS:
        off = w / 2 + 1.2
        u = -HALF + 8
        side = 1
        while u < HALF - 6:
            if all(abs(u - cc) > cw / 2 + 4 for cc, cw in STREETS) and not (c == 0 and abs(u) < SQUARE + 2):
                n += 1
                kids += lamp(f"Lamp {n}", (c + side * off, u))
                LAMPS.append(((c + side * off, u), "z"))
                n += 1
                kids += lamp(f"Lamp {n}", (u, c + side * off))
                LAMPS.append(((u, c + side * off), "x"))
                side = -side
            u += 16
    trees = []
    for i, u in enumerate([-70.0, -62.0, -34.0, -26.0, 26.0, 34.0, 62.0, 70.0]):
        trees += tree(f"Avenue Tree x{i}", (-7.8 if i % 2 else 7.8, u))
        trees += tree(f"Avenue Tree z{i}", (u, 7.8 if i % 2 else -7.8))
    cars = []
    spots = [((-46.2, -66.0), 0), ((46.2, 63.0), 0), ((-46.2, 30.0), 0), ((53.8, -30.0), 0), ((-62.0, -46.2), 90),
             ((30.0, 53.8), 90), ((66.0, 3.8), 90), ((-66.0, -3.8), 90), ((-3.8, 68.0), 0), ((3.8, -64.0), 0),
             ((34.0, -46.2), 90), ((-30.0, 46.2), 90), ((53.8, 26.0), 0), ((-53.8, -22.0), 0)]
    for i, (at, yaw) in enumerate(spots):
        cars += car(f"Parked Car {i}", at, yaw)
    return [group("Street Lamps", kids), group("Avenue Trees", trees), group("Parked Cars", cars)]


# ------------------------------------------------------------------ street furniture

def taken_spots():
    """Where the lamps, trees, parked cars, crates and barrels already stand (x, z, radius)."""
    spots = [(x, z, 0.6) for (x, z), _ in LAMPS]
    for o in town:
        for p in o.get("children", []):
            name = p.get("name", "")
            if name.endswith(" Solid") and "position" in p:
                x, _, z = p["position"]
                spots.append((x, z, 2.4 if "Car" in name else 1.0))
        if o.get("template"):
            x, _, z = o["position"]
            spots.append((x, z, 1.0))
    return spots


def is_clear(x, z, r, spots):
    return all(math.hypot(x - sx, z - sz) > r + sr for sx, sz, sr in spots)


def bin_(name, at):
    x, z = at
    return [part(f"{name} Body", (x, 0.45, z), (0.5, 0.9, 0.5), [0.18, 0.32, 0.22, 1], material="Metal"),
            part(f"{name} Lid", (x, 0.93, z), (0.58, 0.08, 0.58), "DarkMetal"),
            collider(f"{name} Solid", (x, 0.5, z), (0.55, 1.0, 0.55))]


def bollard(name, at):
    x, z = at
    return [part(f"{name} Post", (x, 0.45, z), (0.22, 0.45, 0.22), "DarkMetal", mesh="cylinder"),
            collider(f"{name} Solid", (x, 0.5, z), (0.25, 1.0, 0.25))]


def postbox(name, at):
    x, z = at
    red = [0.75, 0.1, 0.08, 1]
    return [part(f"{name} Body", (x, 0.6, z), (0.5, 0.6, 0.5), red, mesh="cylinder", material="Metal"),
            part(f"{name} Cap", (x, 1.22, z), (0.56, 0.16, 0.56), red, mesh="sphere"),
            part(f"{name} Slot", (x, 1.0, z), (0.52, 0.04, 0.3), "DarkMetal"),
            collider(f"{name} Solid", (x, 0.65, z), (0.5, 1.3, 0.5))]


def street_sign(name, at):
    """A pole at a street corner with a blue name plate towards each street."""
    x, z = at
    blue = [0.12, 0.25, 0.55, 1]
    return [part(f"{name} Pole", (x, 1.4, z), (0.07, 2.8, 0.07), "Metal"),
            part(f"{name} Plate X", (x, 2.6, z), (0.9, 0.22, 0.04), blue),
            part(f"{name} Plate Z", (x, 2.86, z), (0.04, 0.22, 0.9), blue),
            collider(f"{name} Solid", (x, 1.4, z), (0.12, 2.8, 0.12))]


def bus_stop(name, at, facing):
    """A shelter against the house fronts, open towards the street (`facing`: 'N' or 'S'), its
    sign at the kerb end."""
    x, z = at
    s = 1 if facing == "N" else -1   # from the back wall towards the street
    length, depth = 3.6, 1.4
    back = z - s * depth / 2
    frame = [0.3, 0.32, 0.34, 1]
    glass = [0.55, 0.65, 0.7, 1]
    kids = [part(f"{name} Back", (x, 1.25, back), (length, 2.1, 0.06), glass, solid=True),
            part(f"{name} Back Rail", (x, 2.3, back), (length, 0.1, 0.1), frame),
            part(f"{name} Roof", (x, 2.45, z), (length + 0.3, 0.12, depth + 0.3), frame, material="Metal"),
            part(f"{name} Seat", (x, 0.48, back + s * 0.25), (length - 0.6, 0.06, 0.4), "Wood"),
            part(f"{name} Seat Legs", (x, 0.23, back + s * 0.25), (length - 0.8, 0.45, 0.3), "DarkMetal")]
    for side in (-1, 1):
        px = x + side * length / 2
        kids.append(part(f"{name} Post {side}", (px, 1.2, z), (0.1, 2.4, 0.1), frame))
        kids.append(part(f"{name} Side {side}", (px, 1.3, z - s * 0.15), (0.05, 1.8, depth - 0.4), glass,
                         solid=True))
    sx, sz = x + length / 2 + 0.8, z + s * (depth / 2 + 0.2)
    kids += [part(f"{name} Sign Pole", (sx, 1.4, sz), (0.07, 1.4, 0.07), "Metal", mesh="cylinder"),
             part(f"{name} Sign", (sx, 2.9, sz), (0.06, 0.6, 0.6), [1, 1, 1, 1], material="BusSign"),
             collider(f"{name} Sign Solid", (sx, 1.4, sz), (0.12, 2.8, 0.12))]
    return kids


def street_furniture():
    """Bins by the lamps, benches and post boxes on the sidewalks, bollards at the zebra
    crossings, name signs at the corners of the outer crossings and two bus stops; each put
    where nothing else stands."""
    spots = taken_spots()
    kids = []

    def put(make, name, at, r, *rest):
        if is_clear(at[0], at[1], r, spots):
            kids.extend(make(name, at, *rest))
            spots.append((at[0], at[1], r))
            return True
        return False

    for i, ((x, z), along) in enumerate(LAMPS):
        if deco.random() < 0.45:
            dx, dz = (1.6, 0) if along == "x" else (0, 1.6)
            put(bin_, f"Bin {i}", (x + dx, z + dz), 0.35)
    for s in (-1, 1):
        for side in (-1, 1):
            for e in (-1, 1):
                put(bollard, f"Bollard N{s}{side}{e}", (side * 6.5, s * (SQUARE + 2) + e * 1.9), 0.2)
                put(bollard, f"Bollard E{s}{side}{e}", (s * (SQUARE + 2) + e * 1.9, side * 6.5), 0.2)
    benches = [((8.5, 40.0), 90), ((-8.5, 66.0), 270), ((40.0, -8.5), 180), ((-40.0, 8.4), 0), ((66.0, 8.4), 0),
               ((-66.0, -8.5), 180), ((8.5, -66.0), 90)]
    for i, (at, yaw) in enumerate(benches):
        if is_clear(at[0], at[1], 1.2, spots):
            kids += bench(f"Street Bench {i}", at, yaw)
            spots.append((at[0], at[1], 1.2))
    for i, at in enumerate([(-44.0, 56.5), (44.0, -56.5), (56.5, 44.0), (-56.5, 30.0), (7.0, 56.5)]):
        put(postbox, f"Post Box {i}", at, 0.4)
    n = 0
    for cx, _ in STREETS:
        for cz, _ in STREETS:
            if cx and cz:
                n += 1
                put(street_sign, f"Street Sign {n}", (cx + 5.6 * (1 if cx > 0 else -1), cz + 5.6), 0.2)
    for name, xs, z, facing in (("Bus Stop North", (-25.0, -20.0, -33.0, -16.0), 57.1, "S"),
                                ("Bus Stop South", (25.0, 20.0, 33.0, 16.0), -57.1, "N")):
        for x in xs:
            if is_clear(x, z, 2.8, spots):
                kids += bus_stop(name, (x, z), facing)
                spots.append((x, z, 2.8))
                break
    return group("Street Furniture", kids)


# ------------------------------------------------------------------ sight

def segment_hits_rect(p, q, r):
    """Whether the 2D segment p-q crosses the rectangle r (x0, z0, x1, z1) (Liang-Barsky)."""
    x0, z0, x1, z1 = r
    dx, dz = q[0] - p[0], q[1] - p[1]
    t0, t1 = 0.0, 1.0
    for pk, qk in ((-dx, p[0] - x0), (dx, x1 - p[0]), (-dz, p[1] - z0), (dz, z1 - p[1])):
        if pk == 0:
            if qk < 0:
                return False
        else:
            t = qk / pk
            if pk < 0:
                t0 = max(t0, t)
            else:
                t1 = min(t1, t)
            if t0 > t1:
                return False
    return True


def street_samples():
    pts = []
    for c, _ in STREETS:
        u = -HALF + 2
        while u <= HALF - 2:
            pts.append((c, u))
            pts.append((u, c))
            u += 2
    return pts


def hidden(p, samples):
    for q in samples:
        if not any(segment_hits_rect(p, q, r) for r in occluders):
            return False
    return True


def enemy_spawn_points(yards):
    """Two points in every back yard (and a few in the inner blocks), out of sight of every
    street, as far apart as the yard allows."""
    samples = street_samples()
    points = []
    for name, x0, z0, x1, z1 in yards:
        cands = []
        x = x0
        while x <= x1:
            z = z0
            while z <= z1:
                if not any(r[0] - 1 <= x <= r[2] + 1 and r[1] - 1 <= z <= r[3] + 1 for r in occluders):
                    cands.append((x, z))
                z += 1.5
            x += 1.5
        cands = [c for c in cands if hidden(c, samples)]
        if not cands:
            raise SystemExit(f"{name}: no hidden place in the yard")
        first = max(cands, key=lambda c: min(abs(c[0] - x0), abs(c[0] - x1), abs(c[1] - z0), abs(c[1] - z1)))
        second = max(cands, key=lambda c: math.hypot(c[0] - first[0], c[1] - first[1]))
        points.append((name + " A", first))
        if math.hypot(second[0] - first[0], second[1] - first[1]) > 6:
            points.append((name + " B", second))
    return points


# ------------------------------------------------------------------ mission objects

# Player spawn i pairs with bomb site i; each pair crosses the town by its own streets.
PLAYER_SPAWNS = [((50.0, 0.0, 80.0), 180), ((80.0, 0.0, -50.0), 270), ((-50.0, 0.0, -80.0), 0),
                 ((-80.0, 0.0, 50.0), 90)]
BOMB_SITES = [("Car Park Deck", (-22.0, DECK, -33.5), 20), ("Town Hall Terrace", (-28.0, HALL, 27.0), 75),
              ("Market", (29.5, 0.0, 22.0), 0), ("Warehouse Yard", (33.0, 0.0, -16.5), 40)]
# Trigger volumes (x, z, size x, size z, floor, height): every street crossing, from house front to
# house front and big enough that a corner cut still passes through (the outer ones come soon
# after each start, where the back yards are near), the central square (every route to a bomb
# site crosses it), and each bomb site, so that every route meets a few waves on its way and one
# at the bomb.
TRIGGERS = [("Central Square", (0.0, 0.0, 34.0, 34.0, 0.0, 4.0))]
for _cx, _we in ((-50.0, "West"), (0.0, ""), (50.0, "East")):
    for _cz, _sn in ((-50.0, "South"), (0.0, ""), (50.0, "North")):
        if _cx or _cz:
            TRIGGERS.append(((f"{_sn} {_we}".strip() or "Centre") + " Crossing", (_cx, _cz, 22.0, 22.0, 0.0, 4.0)))
TRIGGERS += [("Car Park Deck", (-26.0, -32.0, 28.0, 16.0, DECK, 3.0)),
             ("Town Hall Terrace", (-29.5, 30.0, 17.0, 16.0, HALL, 3.0)),
             ("Market", (30.0, 21.0, 22.0, 20.0, 0.0, 4.0)), ("Warehouse Yard", (27.0, -16.5, 30.0, 15.0, 0.0, 4.0))]


def mission_objects(enemy_points):
    objs = []
    objs.append({"name": "PlayerSpawnPoints", "children": [
        {"name": f"Player Spawn {i}", "position": rnd3(p), "rotation": [0, yaw, 0]}
        for i, (p, yaw) in enumerate(PLAYER_SPAWNS)]})
    objs.append({"name": "BombSpawnPoints", "children": [
        {"name": f"Bomb Site {i} ({name})", "position": rnd3(p), "rotation": [0, yaw, 0]}
        for i, (name, p, yaw) in enumerate(BOMB_SITES)]})
    objs.append({"name": "EnemySpawnPoints", "children": [
        {"name": f"Enemy Spawn {name}", "position": rnd3((x, 0.0, z))} for name, (x, z) in enemy_points]})
    objs.append({"name": "SpawnTriggers", "children": [
        {"name": f"Trigger {name}", "position": rnd3((x, floor + height / 2, z)),
         "components": [{"type": "BoxCollider", "isTrigger": True, "size": rnd3((sx, height, sz))},
                        {"type": "SpawnTrigger"}]}
        for name, (x, z, sx, sz, floor, height) in TRIGGERS]})
    objs.append({"name": "NPC Manager", "components": [{"type": "NPCRegistry"}]})
    objs.append({"name": "Level Manager", "components": [{
        "type": "LevelManager",
        "playerPrefab": "Templates/Player/Player",
        "enemyPrefab": "Templates/NPC/Soldier",
        "minEnemiesToSpawnPerTrigger": 2, "maxEnemiesToSpawnPerTrigger": 12, "maxEnemiesPerTriggerAtLevel": 10,
        "minSpawnPointsPerTrigger": 1, "maxSpawnPointsPerTrigger": 5, "maxSpawnPointsPerTriggerAtLevel": 8,
        "maxSpawnDelay": 5.0, "minSpawnDelay": 0.8, "minSpawnDelayAtLevel": 10,
        "maxTimeForBombExplosion": 150.0, "minTimeForBombExplosion": 55.0, "minTimeForBombExplosionAtLevel": 10.0,
        "bombPrefab": "Templates/Bomb/Bomb",
        "timeRequiredToDefuseBomb": 18.0,
        "bombDefuseTickSound": "Sounds/Mission/DefuseTick",
        "bombDefuseSuccessSound": "Sounds/Mission/DefuseSuccess",
        "bombTimerSound": "Sounds/Mission/BombTimer",
        "bombDefuseTickSoundInterval": 0.5,
        "bombIcon": "Pictures/Minimap/Bomb", "bombAboveIcon": "Pictures/Minimap/BombAbove",
        "bombBelowIcon": "Pictures/Minimap/BombBelow",
        "bombSpawnOffsetY": 0.0,
        "playBombTimerSoundAt": 10.0,
        "bombHeightToConsiderAbove": 2.5,
        "bombHeightMatters": True,
        "cashPerKill": 100, "cashPerHeadshot": 50,
        "miniMapEnemyIcon": "Pictures/Minimap/Enemy",
        "levelClearScreenPrefab": "Templates/UI/LevelClearScreen",
        "levelFailScreenPrefab": "Templates/UI/LevelFailScreen",
        "popupPrefab": "Templates/UI/Popup",
        "startingInfoHeading": "DEFUSE THE BOMB",
        # The popup's text does not wrap: lines short enough for its panel on any screen.
        "startingInfoMsg": "A bomb is set somewhere in town: follow the\n"
                           "red marker on your map. The hint under the\n"
                           "countdown says if it is above or below you.\n"
                           "Hold DEFUSE at the bomb; a hit stops it.",
        # The same for the mouse and keys, and for a pad: the keys in place of the buttons.
        "startingInfoMsgKeys": "A bomb is set somewhere in town: follow the\n"
                               "red marker on your map. The hint under the\n"
                               "countdown says if it is above or below you.\n"
                               "WASD moves, the mouse looks, click fires.\n"
                               "Hold E at the bomb; a hit stops it.",
        "startingInfoMsgPad": "A bomb is set somewhere in town: follow the\n"
                              "red marker on your map. The hint under the\n"
                              "countdown says if it is above or below you.\n"
                              "Hold Y at the bomb; a hit stops it.",
        "inGameBGMusicVolume": 0.2}]})
    return objs


def pet_manager():
    """The pet that runs ahead of the player to the bomb, waiting whenever he falls behind."""
    return {"name": "Pet Manager", "components": [{
        "type": "PetManager", "petPrefab": "Templates/Pet/Pet", "stopDistanceFromPlayer": 14.0,
        "stopDistanceBeforeTarget": 4.0, "petIcon": "Pictures/Minimap/Pet", "petIconClr": [0.3, 0.85, 1, 1]}]}


def loop_points(corners, radius, step_deg=30):
    """A closed loop through `corners` (in order), each corner rounded to an arc of `radius`."""
    pts = []
    n = len(corners)
    for i, (cx, cz) in enumerate(corners):
        px, pz = corners[i - 1]
        nx, nz = corners[(i + 1) % n]
        # Unit directions from this corner back to the last one and on to the next.
        bl = math.hypot(px - cx, pz - cz)
        fl = math.hypot(nx - cx, nz - cz)
        b = ((px - cx) / bl, (pz - cz) / bl)
        f = ((nx - cx) / fl, (nz - cz) / fl)
        # A right-angled corner: the arc's centre sits `radius` in along both directions.
        ox, oz = cx + (b[0] + f[0]) * radius, cz + (b[1] + f[1]) * radius
        start, end = math.atan2(cz + b[1] * radius - oz, cx + b[0] * radius - ox), \
            math.atan2(cz + f[1] * radius - oz, cx + f[0] * radius - ox)
        sweep = (end - start + math.pi) % (2 * math.pi) - math.pi
        steps = max(1, round(abs(math.degrees(sweep)) / step_deg))
        for k in range(steps + 1):
            a = start + sweep * k / steps
            pts.append((ox + radius * math.cos(a), oz + radius * math.sin(a)))
    return pts


def ring(radius, count, clockwise):
    pts = [(radius * math.sin(2 * math.pi * k / count), radius * math.cos(2 * math.pi * k / count))
           for k in range(count)]
    return pts if clockwise else pts[::-1]


# Moving scenery: townspeople strolling round the fountain and round a corner of the square, and two cars
# driving round the ring of the outer streets, one each way, in lanes clear of the parked cars.
# (template, speed m/s, turn rad/s, reach m, height of the ground walked on, points)
FOLLOWERS = [
    ("Townsman 1", 1.2, 3.0, 0.2, 0.05, ring(6.2, 8, True)),
    ("Townsman 2", 1.2, 3.0, 0.2, 0.05, ring(9.5, 8, False)),
    ("Townsman 3", 1.2, 3.0, 0.2, 0.05, loop_points([(-15.5, 10.5), (-15.5, 17), (-4.5, 17), (-4.5, 10.5)], 1.5)),
    ("Car 1", 6.0, 2.0, 0.4, 0.04, loop_points([(51.6, 51.6), (51.6, -51.6), (-51.6, -51.6), (-51.6, 51.6)], 6.0)),
    ("Car 2", 6.0, 2.0, 0.4, 0.04, loop_points([(48.4, 48.4), (-48.4, 48.4), (-48.4, -48.4), (48.4, -48.4)], 3.0)),
]


def followers():
    routes, movers = [], []
    for name, speed, turn, reach, y, pts in FOLLOWERS:
        routes.append({"name": f"{name} Route", "components": [{"type": "WaypointGroup"}], "children": [
            {"name": f"Point {i}", "position": rnd3((x, y, z))} for i, (x, z) in enumerate(pts)]})
        movers.append({"name": name, "components": [{
            "type": "FollowWaypoints", "waypointGroup": f"Scenery Routes/{name} Route", "speed": speed,
            "rotationSpeed": turn, "distanceThreshold": reach}],
            "children": [{"template": f"Templates/Scenery/{name}"}]})
    return [{"name": "Scenery Routes", "children": routes}, {"name": "Moving Scenery", "children": movers}]


def scene_objects(enemy_points):
    objs = [{"name": "Render Settings", "components": [{"type": "RenderSettings", "fog": True, "fogDensity": 0.011}]},
            {"name": "Sun", "rotation": [50, 35, 0], "components": [{"type": "Light", "lightType": 0, "intensity": 1.0}]}]
    objs += town
    objs += mission_objects(enemy_points)
    objs.append(pet_manager())
    objs += followers()
    objs.append({"name": "Scene Music", "components": [{"type": "SceneMusic", "clip": "Sounds/Music/MissionLoop"}]})
    objs.append({"name": "FPS Counter", "components": [{"type": "FPSDisplay"}]})
    objs.append({"template": "Templates/UI/GameUI", "name": "GameUI"})
    return objs


def props():
    """Crates and explosive barrels where the streets and yards want cover (templates)."""
    out = []
    crates = [(-44.0, -20.0), (-44.0, -21.2), (44.0, 20.5), (44.5, 21.8), (6.5, 30.0), (-6.5, -40.0), (-6.6, -41.1),
              (20.0, -20.5), (21.1, -20.5), (20.5, -20.5 + 0.0), (36.0, -14.0), (27.0, 30.5), (28.1, 30.4),
              (-20.0, -30.0), (-14.0, -38.5), (-29.0, 35.0), (-24.0, 24.0), (-44.0, 60.0), (60.0, -44.0),
              (-60.0, 44.2), (44.0, -60.0), (14.0, 44.0), (-14.0, -44.0)]
    for i, (x, z) in enumerate(crates):
        y = 0.5
        if i == 9:
            y = 1.5  # on top of its neighbours
        if (x, z) in [(-20.0, -30.0), (-14.0, -38.5)]:
            y += DECK
        if (x, z) in [(-29.0, 35.0), (-24.0, 24.0)]:
            y += HALL
        out.append({"template": "Templates/Props/Crate", "name": f"Crate {i + 1}", "position": rnd3((x, y, z)),
                    "rotation": [0, rng.choice([0, 10, 25, 40]), 0]})
    barrels = [(-6.8, 15.0), (7.0, -12.0), (44.5, -44.5), (-44.5, 44.5), (30.0, 8.5), (-26.0, -10.5), (26.0, -13.0),
               (31.5, 30.0), (-10.0, -24.0), (50.0, 21.0), (-50.0, -21.5), (-25.0, -28.0)]
    for i, (x, z) in enumerate(barrels):
        y = 0.6 + (DECK if (x, z) == (-25.0, -28.0) else 0)
        out.append({"template": "Templates/Props/ExplosiveBarrel", "name": f"Barrel {i + 1}", "position": rnd3((x, y, z))})
    return out


# ------------------------------------------------------------------ write

def main():
    global DATA, town  # the pieces read both: the data folder's materials, the town built so far
    DATA = sys.argv[1] if len(sys.argv) > 1 else DATA
    scene_file = os.path.join(DATA, "Scenes", "Town Scene.json")
    town = []
    town += ground_and_wall()
    town.append(streets())
    town.append(central_square())
    town += car_park()
    town.append(footbridge())
    town += warehouse_yard()
    town += town_hall()
    town += market()
    houses, yards = outer_blocks()
    town.append({"name": "Houses", "children": blocks_of(houses)})
    town.append(yard_ground(yards))
    town += street_props()
    town += props()
    town.append(street_furniture())

    enemies = enemy_spawn_points(yards)
    scene = {"settings": {"navigation": {"agentRadius": 0.4, "agentHeight": 1.9, "agentClimb": 0.45, "walkableSlope": 40,
                                         "cellSize": 0.3, "cellHeight": 0.2}},
             "objects": scene_objects(enemies)}
    with open(scene_file, "w") as f:
        json.dump(scene, f, separators=(",", ":"))
        f.write("\n")
    print(f"wrote {scene_file}: {len(enemies)} enemy spawn points, {len(TRIGGERS)} triggers")
    bake_darkening()


def bake_darkening():
    """The corner darkening of the town's blocks, baked beside the scene by the engine's own code,
    from a build of scripts/build (build/) or scripts/test (build-test/)."""
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    bakes = [os.path.join(root, d, "tools", "bake_darkening") for d in ("build", "build-test")]
    bake = next((b for b in bakes if os.path.exists(b)), None)
    if bake:
        subprocess.run([bake, "--data", DATA, "Town Scene"], check=True)
    else:
        print("now bake its corner darkening: cmake --build build --target bake_data (after scripts/build)")


if __name__ == "__main__":
    main()
