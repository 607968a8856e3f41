#!/usr/bin/env python3
"""Writes the mission HUD: its pictures (data/Pictures/HUD/*.png, white shapes that the HUD tints)
and its template (data/Templates/UI/GameUI.json), from the layout table below. Standard library
only.

Layout: a canvas of 720 units in height (its width follows the screen: 1280 at 16:9, 1600 on a
20:9 phone), laid out for a phone held in landscape. Thumbs rest in the bottom corners: the
movement stick bottom-left, the action buttons bottom-right around the fire button, the defuse
button between them at the bottom; what is read rather than touched sits along the top and in
the top-left corner (the minimap, the hit points under it). A safe
margin keeps everything clear of rounded corners and camera cut-outs. On a 6-inch 2400x1080
phone a canvas unit is 1.5 pixels, about 0.087 mm: the stick is about 23 mm across, the fire
button 15 mm, the other buttons 10 mm, the pause button 8 mm.

Run from anywhere: python3 tools/make_hud.py [data folder]
"""
import json
import math
import os
import sys

from make_weapon_art import write_png

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")

# --------------------------------------------------------------------------- pictures
# Each picture is drawn from signed distances (negative inside, in pixels) with one pixel of
# anti-aliasing, white (or the given grey) on transparent.


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2


def stroke(ax, ay, bx, by, width):
    return lambda x, y: seg_dist(x, y, ax, ay, bx, by) - width / 2


def box(cx, cy, hw, hh, radius=0.0):
    def d(x, y):
        qx, qy = abs(x - cx) - hw + radius, abs(y - cy) - hh + radius
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - radius
    return d


def arc(cx, cy, r, width, start, end):
    """Clockwise from `start` to `end` degrees, 0 at the top."""
    def d(x, y):
        a = math.degrees(math.atan2(x - cx, cy - y)) % 360
        if (a - start) % 360 <= (end - start) % 360:
            return abs(math.hypot(x - cx, y - cy) - r) - width / 2
        ends = [(cx + r * math.sin(math.radians(t)), cy - r * math.cos(math.radians(t))) for t in (start, end)]
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - width / 2
    return d


def triangle(p0, p1, p2):
    pts = [p0, p1, p2]

    def d(x, y):
        edge = min(seg_dist(x, y, *pts[i], *pts[(i + 1) % 3]) for i in range(3))
        # Inside when the point is on the same side of every edge.
        s = [(pts[(i + 1) % 3][0] - pts[i][0]) * (y - pts[i][1]) - (pts[(i + 1) % 3][1] - pts[i][1]) * (x - pts[i][0])
             for i in range(3)]
        inside = all(v >= 0 for v in s) or all(v <= 0 for v in s)
        return -edge if inside else edge
    return d


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def minus(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def render(size, layers):
    """layers: (shape, grey, alpha) drawn in order, later over earlier."""
    rows = []
    for j in range(size):
        row = []
        for i in range(size):
            x, y = i + 0.5, j + 0.5
            r = g = b = a = 0.0
            for shape, grey, alpha in layers:
                cov = max(0.0, min(1.0, 0.5 - shape(x, y))) * alpha
                if cov <= 0:
                    continue
                na = cov + a * (1 - cov)
                r = (grey * cov + r * a * (1 - cov)) / na
                g, b = r, r
                a = na
            row += [round(r * 255), round(g * 255), round(b * 255), round(a * 255)]
        rows.append(row)
    return rows


def white(shape):
    return [(shape, 1.0, 1.0)]


def outlined(shape, width):
    """White shape with a dark edge, readable over sky and walls alike."""
    edge = lambda x, y: shape(x, y) - width
    return [(edge, 0.0, 0.55), (shape, 1.0, 1.0)]


def pictures():
    S = 128
    c = S / 2
    # A cartridge standing up: the round tip, the case, a rim under a narrow groove.
    bullet = union(circle(c, c - 22, 18), box(c, c + 8, 18, 30, 2), box(c, c + 48, 21, 8, 2))
    bullet = minus(bullet, box(c, c + 38, 24, 2.5))
    return {
        "Disc": (256, white(circle(128, 128, 124))),
        "Ring": (256, white(ring(128, 128, 119, 8))),
        "Health": (S, white(union(box(c, c, 14, 44, 5), box(c, c, 44, 14, 5)))),
        "Timer": (S, white(union(ring(c, c + 8, 42, 11), box(c, c - 46, 12, 6, 2), box(c, c - 40, 5, 8),
                                 stroke(c, c + 8, c, c - 18, 10), stroke(c, c + 8, c + 20, c + 8, 10)))),
        "Bullet": (S, white(bullet)),
        "Reload": (S, white(union(arc(c, c, 36, 12, 40, 320), triangle((c + 4, c - 58), (c + 4, c - 14), (c + 30, c - 36))))),
        "Zoom": (S, white(union(ring(c, c, 38, 9), stroke(c, c - 54, c, c - 18, 8), stroke(c, c + 18, c, c + 54, 8),
                                stroke(c - 54, c, c - 18, c, 8), stroke(c + 18, c, c + 54, c, 8), circle(c, c, 6)))),
        "Switch": (S, white(union(stroke(c - 38, c - 18, c + 30, c - 18, 10),
                                  triangle((c + 44, c - 18), (c + 22, c - 38), (c + 22, c + 2)),
                                  stroke(c + 38, c + 18, c - 30, c + 18, 10),
                                  triangle((c - 44, c + 18), (c - 22, c - 2), (c - 22, c + 38))))),
        "Pause": (S, white(union(box(c - 18, c, 10, 34, 4), box(c + 18, c, 10, 34, 4)))),
        "Crosshair": (S, outlined(union(stroke(c, c - 40, c, c - 14, 6), stroke(c, c + 14, c, c + 40, 6),
                                        stroke(c - 40, c, c - 14, c, 6), stroke(c + 14, c, c + 40, c, 6),
                                        circle(c, c, 3.5)), 3)),
        "HitMarker": (S, outlined(union(stroke(c - 40, c - 40, c - 16, c - 16, 7), stroke(c + 16, c + 16, c + 40, c + 40, 7),
                                        stroke(c + 40, c - 40, c + 16, c - 16, 7), stroke(c - 16, c + 16, c - 40, c + 40, 7)), 3)),
    }


# --------------------------------------------------------------------------- template
SIDE, TOP, BOTTOM = 56, 20, 28  # safe margins, canvas units

DARK = [0.06, 0.07, 0.09, 0.5]  # button faces
PLATE = [0.05, 0.06, 0.08, 0.62]  # behind readouts
RING = [1, 1, 1, 0.7]
ICON = [1, 1, 1, 0.95]
FIRE = [0.62, 0.09, 0.07, 0.6]
AMBER = [1, 0.78, 0.2, 0.92]
HINT = [1, 0.86, 0.3, 1]


def rect(anchor, pos, size, pivot=None, anchor_max=None):
    r = {"type": "RectTransform", "anchorMin": anchor, "anchorMax": anchor_max or anchor,
         "pivot": pivot or [0.5, 0.5], "anchoredPosition": pos, "sizeDelta": size}
    return r


def fill_parent():
    return rect([0, 0], [0, 0], [0, 0], anchor_max=[1, 1])


def image(colour, sprite=None, target=False, **extra):
    c = {"type": "Image", "color": colour, "raycastTarget": target}
    if sprite:
        c["sprite"] = "Pictures/HUD/" + sprite
    c.update(extra)
    return c


def text(value, size, align, colour=(1, 1, 1, 1)):
    return {"type": "Text", "text": value, "fontSize": size, "alignment": align, "color": list(colour),
            "raycastTarget": False}


def obj(name, components, children=None, active=True):
    o = {"name": name}
    if not active:
        o["active"] = False
    o["components"] = components
    if children:
        o["children"] = children
    return o


def icon(name, sprite, size, pos=(0, 0), anchor=(0.5, 0.5), colour=ICON):
    return obj(name, [rect(list(anchor), list(pos), [size, size]), image(colour, sprite)])


def readout(name, anchor, pivot, pos, size, sprite, icon_size, value, font, align=3):
    """A plate with an icon on its left and a number beside it."""
    w, h = size
    pad = (h - icon_size) / 2
    return obj(name, [rect(anchor, pos, size, pivot=pivot), image(PLATE)], [
        obj("Icon", [rect([0, 0.5], [pad, 0], [icon_size, icon_size], pivot=[0, 0.5]), image(ICON, sprite)]),
        obj("Value", [rect([0, 0], [-12, 0], [-(icon_size + 2 * pad + 12), 0], pivot=[1, 0.5], anchor_max=[1, 1]),
                      text(value, font, align)]),
    ])


def round_button(name, pos, size, face, sprite, bindings, anchor=(1, 0), icon_scale=0.5):
    return obj(name, [rect(list(anchor), list(pos), [size, size]), image(face, "Disc", target=True), bindings], [
        obj("Ring", [fill_parent(), image(RING, "Ring")]),
        icon("Icon", sprite, round(size * icon_scale)),
    ])


def pointer(component, target, down, up):
    return {"type": "PointerBindings",
            "pointerDown": [{"target": target, "component": component, "method": down}],
            "pointerUp": [{"target": target, "component": component, "method": up}]}


def action(name, pos, size, face, sprite, handler):
    return round_button(name, pos, size, face, sprite,
                        pointer("Controls", "./Controls", handler + "_OnPinterDown", handler + "_OnPointerUp"))


def template():
    stick = 260
    children = [
        obj("Minimap", [rect([0, 1], [SIDE, -TOP], [180, 180], pivot=[0, 1]),
                        {"type": "Minimap", "viewRadius": 50}]),
        readout("Health", [0, 1], [0, 1], [SIDE, -TOP - 180 - 12], [180, 64], "Health", 40, "100", 40),
        readout("Countdown", [0.5, 1], [0.5, 1], [0, -TOP], [200, 76], "Timer", 52, "--", 54, align=4),
        obj("BombHeightInfo", [rect([0.5, 1], [0, -TOP - 76 - 6], [720, 40], pivot=[0.5, 1]), text("", 26, 4, HINT)]),
        # The magazine beside the reserve: "30 / 150".
        readout("Ammo", [1, 0], [1, 0], [-SIDE, 420], [260, 60], "Bullet", 40, "0 / 0", 34, align=4),
        obj("Crosshair", [rect([0.5, 0.5], [0, 0], [0, 0]),
                          {"type": "Crosshair", "mark": "./Crosshair/Mark", "hitMarker": "./Crosshair/HitMarker"}], [
            icon("Mark", "Crosshair", 52),
            obj("HitMarker", [rect([0.5, 0.5], [0, 0], [56, 56]), image([1, 1, 1, 1], "HitMarker")], active=False),
        ]),
        obj("DefuseInfo", [rect([0.5, 0.5], [0, 70], [480, 104]), image(PLATE)], [
            obj("Label", [rect([0.5, 1], [0, -8], [440, 44], pivot=[0.5, 1]), text("DEFUSING", 32, 4, HINT)]),
            obj("Bar", [rect([0.5, 0], [0, 18], [420, 24], pivot=[0.5, 0]), image([1, 1, 1, 0.18])], [
                obj("Fill", [fill_parent(), image(AMBER, imageType=1, fillMethod=0, fillAmount=0)]),
            ]),
        ], active=False),
        obj("Joystick", [rect([0, 0], [SIDE + 24 + stick / 2, BOTTOM + 24 + stick / 2], [stick, stick]),
                         image(DARK, "Disc", target=True),
                         {"type": "Joystick", "bgImg": "./Joystick", "knobImg": "./Joystick/Knob"}], [
            obj("Ring", [fill_parent(), image(RING, "Ring")]),
            obj("Knob", [rect([0.5, 0.5], [0, 0], [112, 112]), image([1, 1, 1, 0.55], "Disc")]),
        ]),
        # The panel draws nothing, so the gaps between its buttons stay free for looking.
        # Child order is the buttons' numbers for EnableButton: fire, reload, zoom, switch.
        obj("Controls", [rect([1, 0], [0, 0], [480, 400], pivot=[1, 0]), {"type": "Controls"}], [
            action("FireBtn", [-156, 150], 168, FIRE, "Bullet", "FireBtn"),
            action("ReloadBtn", [-300, 268], 112, DARK, "Reload", "ReloadBtn"),
            action("ZoomBtn", [-318, 100], 112, DARK, "Zoom", "ZoomBtn"),
            action("SwitchBtn", [-128, 324], 112, DARK, "Switch", "SwitchBtn"),
        ]),
        obj("DefuseBtn", [rect([0.5, 0], [0, 150], [184, 184]), image(AMBER, "Disc", target=True),
                          pointer("GameUI", ".", "DefuseBtn_OnPointerDown", "DefuseBtn_OnPointerUp")], [
            obj("Ring", [fill_parent(), image([1, 1, 1, 0.9], "Ring")]),
            obj("Label", [fill_parent(), text("HOLD\nTO DEFUSE", 27, 4, (0.1, 0.08, 0.05, 1))]),
        ], active=False),
        # Without touch the defuse button draws nothing (its key holds it): this names the key.
        obj("DefuseKeyHint", [rect([0.5, 0], [0, 150], [560, 64]), image(PLATE)], [
            obj("Label", [fill_parent(), text("HOLD E TO DEFUSE", 34, 4, HINT)]),
        ], active=False),
        round_button("PauseBtn", [-SIDE - 46, -TOP - 46], 92, DARK, "Pause",
                     {"type": "Button", "onClick": [{"target": ".", "component": "GameUI", "method": "PauseBtn_OnClick"}]},
                     anchor=(1, 1)),
    ]
    return {
        "name": "GameUI",
        "components": [
            {"type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 1, "sortOrder": 10},
            {"type": "RectTransform"},
            {"type": "GameUI",
             "pauseScreenPrefab": "Templates/UI/PauseScreen",
             "playerHPTxt": "./Health/Value",
             "playerHPImg": "./Health/Icon",
             "ammoTxt": "./Ammo/Value",
             "bombTimerTxt": "./Countdown/Value",
             "bombTimerImg": "./Countdown/Icon",
             "bombHeightInfoTxt": "./BombHeightInfo",
             "defuseBtn": "./DefuseBtn",
             "defuseInfo": "./DefuseInfo",
             "defuseProgressImg": "./DefuseInfo/Bar/Fill",
             # While the button is held: no walking, shooting or aiming from the HUD.
             "objectsToHideWhileDefusing": ["./Joystick", "./Controls", "./Crosshair", "./Ammo"],
             # Drawn only while touch is the player's input.
             "touchControls": ["./Joystick", "./Controls", "./PauseBtn"],
             "defuseKeyHint": "./DefuseKeyHint"},
        ],
        "children": children,
    }


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else ROOT
    pics = os.path.join(root, "Pictures", "HUD")
    os.makedirs(pics, exist_ok=True)
    for name, (size, layers) in pictures().items():
        write_png(os.path.join(pics, name + ".png"), size, size, render(size, layers))
    with open(os.path.join(root, "Templates", "UI", "GameUI.json"), "w") as f:
        json.dump(template(), f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
