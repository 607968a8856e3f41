#!/usr/bin/env python3
"""Writes the weapon pictures (data/Pictures/Weapons/*.png) and display models
(data/Templates/Weapons/*.json) from one table of parts, so the shop's picture and the model on
its display stand always show the same gun. Standard library only (zlib + struct).

It also places each model in the player's hands (the "Model" and "Muzzle Flash" children of
data/Templates/Weapons/PlayerWeapons/*.json; the rest of those templates is left as it is): a
long gun is moved forward so that its stock ends FIRST_PERSON_REAR behind the holder, which keeps
it off the touch buttons in the bottom-right corner, and the muzzle flash sits at the muzzle: a
bright core, a four-pointed star across the view and a short tongue of fire forward, with an
orange point light that lights the gun and what is around it for the flash's few frames.

Run from anywhere: python3 tools/make_weapon_art.py [data folder]
"""
import json
import os
import struct
import sys
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")

METAL = (0.22, 0.23, 0.25)
DARK = (0.12, 0.12, 0.13)
WOOD = (0.45, 0.28, 0.14)
OLIVE = (0.33, 0.36, 0.22)

# Side view, metres: x forward (the model's z), y up. Each part is
# (name, shape, x_from, x_to, y_from, y_to, depth, colour); "cylinder" parts run along x.
WEAPONS = {
    "Pistol": [
        ("Slide", "box", 0.00, 0.19, 0.05, 0.09, 0.030, METAL),
        ("Barrel", "cylinder", 0.19, 0.21, 0.060, 0.076, 0.016, DARK),
        ("Grip", "box", 0.01, 0.05, -0.07, 0.05, 0.028, DARK),
        ("Trigger", "box", 0.06, 0.08, 0.02, 0.05, 0.008, DARK),
        ("Sight", "box", 0.01, 0.03, 0.09, 0.105, 0.012, DARK),
    ],
    "SMG": [
        ("Body", "box", 0.00, 0.30, 0.03, 0.10, 0.045, METAL),
        ("Barrel", "cylinder", 0.30, 0.40, 0.055, 0.075, 0.020, DARK),
        ("Grip", "box", 0.04, 0.08, -0.08, 0.03, 0.032, DARK),
        ("Magazine", "box", 0.13, 0.17, -0.14, 0.03, 0.026, DARK),
        ("Stock", "box", -0.18, 0.00, 0.04, 0.08, 0.025, DARK),
        ("Sight", "box", 0.02, 0.10, 0.10, 0.125, 0.018, DARK),
    ],
    "Shotgun": [
        ("Receiver", "box", 0.00, 0.22, 0.02, 0.09, 0.045, METAL),
        ("Barrel", "cylinder", 0.22, 0.70, 0.060, 0.085, 0.025, DARK),
        ("Pump", "box", 0.30, 0.46, 0.015, 0.055, 0.040, WOOD),
        ("Grip", "box", -0.05, 0.02, -0.06, 0.04, 0.032, WOOD),
        ("Stock", "box", -0.36, -0.03, -0.03, 0.07, 0.040, WOOD),
        ("Sight", "box", 0.04, 0.18, 0.09, 0.105, 0.014, DARK),
    ],
    "Assault Rifle": [
        ("Body", "box", 0.00, 0.40, 0.03, 0.11, 0.050, OLIVE),
        ("Barrel", "cylinder", 0.40, 0.62, 0.060, 0.080, 0.020, DARK),
        ("Handguard", "box", 0.26, 0.44, 0.035, 0.090, 0.055, DARK),
        ("Grip", "box", 0.04, 0.09, -0.08, 0.03, 0.032, DARK),
        ("Magazine", "box", 0.14, 0.20, -0.16, 0.03, 0.030, DARK),
        ("Stock", "box", -0.26, 0.00, 0.00, 0.10, 0.040, OLIVE),
        ("Sight", "box", 0.10, 0.20, 0.11, 0.14, 0.020, DARK),
    ],
    "Sniper Rifle": [
        ("Body", "box", 0.00, 0.38, 0.02, 0.09, 0.045, WOOD),
        ("Barrel", "cylinder", 0.38, 0.90, 0.055, 0.075, 0.020, DARK),
        ("Scope", "cylinder", 0.06, 0.34, 0.12, 0.16, 0.040, DARK),
        ("ScopeMount", "box", 0.14, 0.26, 0.09, 0.12, 0.015, DARK),
        ("Grip", "box", -0.02, 0.04, -0.07, 0.03, 0.032, WOOD),
        ("Stock", "box", -0.34, 0.00, -0.04, 0.08, 0.045, WOOD),
    ],
    "LMG": [
        ("Body", "box", 0.00, 0.46, 0.02, 0.13, 0.060, METAL),
        ("Barrel", "cylinder", 0.46, 0.80, 0.065, 0.095, 0.030, DARK),
        ("Box", "box", 0.12, 0.26, -0.12, 0.02, 0.070, OLIVE),
        ("Grip", "box", 0.02, 0.08, -0.08, 0.02, 0.034, DARK),
        ("Bipod", "box", 0.66, 0.68, -0.14, 0.065, 0.050, DARK),
        ("Stock", "box", -0.28, 0.00, -0.01, 0.11, 0.045, METAL),
        ("Handle", "box", 0.18, 0.30, 0.13, 0.16, 0.015, DARK),
    ],
}


def file_stem(name):
    return name.replace(" ", "")


# ------------------------------------------------------------------ pictures

def write_png(path, width, height, rgba_rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rgba_rows)

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def picture(parts, width=128, height=64, margin=4):
    x0 = min(p[2] for p in parts)
    x1 = max(p[3] for p in parts)
    y0 = min(p[4] for p in parts)
    y1 = max(p[5] for p in parts)
    scale = min((width - 2 * margin) / (x1 - x0), (height - 2 * margin) / (y1 - y0))
    ox = (width - (x1 - x0) * scale) / 2
    oy = (height - (y1 - y0) * scale) / 2
    pixels = [[0, 0, 0, 0] * width for _ in range(height)]

    def put(px, py, colour):
        if 0 <= px < width and 0 <= py < height:
            pixels[py][px * 4:px * 4 + 4] = colour

    # Cylinders and the far parts first, so the body draws over them.
    for _, shape, a, b, c, d, _, colour in sorted(parts, key=lambda p: p[1] != "cylinder"):
        left = int(round(ox + (a - x0) * scale))
        right = int(round(ox + (b - x0) * scale))
        top = int(round(height - (oy + (d - y0) * scale)))
        bottom = int(round(height - (oy + (c - y0) * scale)))
        fill = [int(v * 255) for v in colour] + [255]
        edge = [int(v * 255 * 0.55) for v in colour] + [255]
        light = [min(255, int(v * 255 * 1.5) + 20) for v in colour] + [255]
        for py in range(top, max(bottom, top + 1)):
            for px in range(left, max(right, left + 1)):
                border = py in (top, bottom - 1) or px in (left, right - 1)
                highlight = py == top + 1 and not border
                put(px, py, edge if border else (light if highlight else fill))
    return width, height, pixels


# ------------------------------------------------------------------ models

def model(name, parts):
    # Centre the model on its grip end so it turns nicely on the shop stand.
    x0 = min(p[2] for p in parts)
    x1 = max(p[3] for p in parts)
    mid = (x0 + x1) / 2
    children = []
    for part, shape, a, b, c, d, depth, colour in parts:
        centre = [0.0, round((c + d) / 2, 4), round((a + b) / 2 - mid, 4)]
        length = b - a
        if shape == "cylinder":
            # The unit cylinder stands 2 m tall along y: lay it along z.
            rotation = [90, 0, 0]
            scale = [round(d - c, 4), round(length / 2, 4), round(d - c, 4)]
        else:
            rotation = [0, 0, 0]
            scale = [round(depth, 4), round(d - c, 4), round(length, 4)]
        children.append({
            "name": part,
            "position": centre,
            "rotation": rotation,
            "scale": scale,
            "components": [{"type": "MeshRenderer", "mesh": shape, "color": [colour[0], colour[1], colour[2], 1]}],
        })
    return {"name": name, "children": children}


FIRST_PERSON_REAR = -0.2  # metres: where a held gun's stock ends, from the holder
FLASH = [1, 0.82, 0.4, 1]
FLASH_CORE = [1, 0.97, 0.8, 1]


def first_person_offset(parts):
    """How far forward the model sits in the hands, and its muzzle's height and distance."""
    x0 = min(p[2] for p in parts)
    x1 = max(p[3] for p in parts)
    mid = (x0 + x1) / 2
    dz = round(max(0.0, FIRST_PERSON_REAR - (x0 - mid)), 4)
    barrel = next((p for p in parts if p[0] == "Barrel"), parts[0])
    return dz, round((barrel[4] + barrel[5]) / 2, 4), round(x1 - mid + dz + 0.03, 4)


def muzzle_flash(height, muzzle):
    spike = lambda n, angle, length: {
        "name": n, "rotation": [0, 0, angle], "scale": [length, 0.016, 0.01],
        "components": [{"type": "MeshRenderer", "mesh": "box", "color": FLASH, "unlit": True}]}
    return {"name": "Muzzle Flash", "position": [0, height, muzzle], "components": [
        {"type": "Light", "lightType": 1, "color": [1, 0.7, 0.35, 1], "intensity": 2.5, "range": 5}], "children": [
        {"name": "Core", "scale": [0.045, 0.045, 0.045],
         "components": [{"type": "MeshRenderer", "mesh": "sphere", "color": FLASH_CORE, "unlit": True}]},
        spike("Spike A", 0, 0.2), spike("Spike B", 90, 0.2), spike("Spike C", 45, 0.12), spike("Spike D", 135, 0.12),
        {"name": "Tongue", "position": [0, 0, 0.07], "scale": [0.03, 0.03, 0.14],
         "components": [{"type": "MeshRenderer", "mesh": "box", "color": FLASH, "unlit": True}]},
    ]}


def place_in_hands(root, name, parts):
    path = os.path.join(root, "Templates", "Weapons", "PlayerWeapons", file_stem(name) + ".json")
    if not os.path.exists(path):
        return
    with open(path) as f:
        weapon = json.load(f)
    dz, height, muzzle = first_person_offset(parts)
    children = []
    for child in weapon.get("children", []):
        if child.get("name") == "Model":
            child = {k: v for k, v in child.items() if k != "position"}
            if dz:
                child["position"] = [0, 0, dz]
        elif child.get("name") == "Muzzle Flash":
            child = muzzle_flash(height, muzzle)
        children.append(child)
    weapon["children"] = children
    with open(path, "w") as f:
        json.dump(weapon, f, indent=2)
        f.write("\n")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else ROOT
    pictures = os.path.join(root, "Pictures", "Weapons")
    templates = os.path.join(root, "Templates", "Weapons")
    os.makedirs(pictures, exist_ok=True)
    os.makedirs(templates, exist_ok=True)
    for name, parts in WEAPONS.items():
        w, h, rows = picture(parts)
        write_png(os.path.join(pictures, file_stem(name) + ".png"), w, h, rows)
        with open(os.path.join(templates, file_stem(name) + ".json"), "w") as f:
            json.dump(model(name, parts), f, indent=2)
            f.write("\n")
        place_in_hands(root, name, parts)


if __name__ == "__main__":
    main()
