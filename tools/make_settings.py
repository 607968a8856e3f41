#!/usr/bin/env python3
"""Writes the settings panel's template (data/Templates/UI/Settings.json) from the page table
below. Standard library only.

The panel opens over the main menu: a title, a row of page tabs (room for a fourth), the rows
of the page shown, and the done button. Each row is a label on the left and, on the right, a
switch (a pair of ON and OFF buttons of which one shows) or a slider with its value and unit
beside it. The canvas is 720 units high (1.5 pixels a unit on a 2400x1080 phone): labels and
values are 34 units, about 3 mm on a 6-inch phone, buttons at least 64 units, about 8 mm.

Run from anywhere: python3 tools/make_settings.py [data folder]
"""
import json
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")

ACCENT = [1, 0.86, 0.3, 1]
WHITE = [1, 1, 1, 1]
DARK_TEXT = [0.1, 0.1, 0.12, 1]
PANEL = [0.1, 0.11, 0.14, 0.97]
TAB = [0.2, 0.21, 0.26, 1]
TRACK = [0.24, 0.25, 0.3, 1]
HANDLE = [0.95, 0.95, 0.97, 1]
NOTE = [0.72, 0.74, 0.8, 1]

PANEL_SIZE = [1120, 640]
FONT = 34
ROW_TOP, ROW_STEP = -196, 92  # the first row's centre below the panel's top, and the spacing

# Pages in tab order: each row is (kind, name, label, extra). A switch names its handlers
# <name>OnBtn_OnClick and <name>OffBtn_OnClick; a slider its <name>Slider_OnValueChanged and its
# value text <name>Value.
PAGES = [
    ("Audio", [("switch", "Music", "MUSIC", None),
               ("switch", "Sound", "SOUND", None)]),
    ("Controls", [("slider", "AimSensi", "AIM SENSITIVITY", "turn per pixel of a drag or count of the mouse"),
                  ("slider", "ZoomAimSensi", "AIM THROUGH SIGHTS", None),
                  ("switch", "MouseSmoothing", "MOUSE SMOOTHING", "eases the mouse as a finger's drag is eased")]),
    ("Graphics", [("slider", "HudSize", "HUD SIZE", None),
                  ("switch", "FrameTime", "FRAME-TIME COUNTER", "each frame's time, in the top-left corner")]),
]


def rect(anchor, pos, size, pivot=(0.5, 0.5), anchor_max=None):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def fill():
    return rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1))


def image(colour, target=None):
    c = {"type": "Image", "color": colour}
    if target is not None:
        c["raycastTarget"] = target
    return c


def text(value, size, align, colour):
    return {"type": "Text", "text": value, "fontSize": size, "alignment": align, "color": colour, "raycastTarget": False}


def handler(method, args=None):
    h = {"target": ".", "component": "Settings", "method": method}
    if args is not None:
        h["args"] = args
    return h


def button(name, anchor, pos, size, colour, label, label_colour, on_click, pivot=(0.5, 0.5), font=FONT):
    b = {"type": "Button"}
    if on_click:
        b["onClick"] = on_click
    return {"name": name, "components": [rect(anchor, pos, size, pivot), image(colour), b],
            "children": [{"name": "Label", "components": [fill(), text(label, font, 4, label_colour)]}]}


def label(name, y, value, note):
    out = [{"name": name + "Label", "components": [rect((0, 1), (60, y + (10 if note else 0)), (520, 50), pivot=(0, 0.5)),
                                                   text(value, FONT, 3, WHITE)]}]
    if note:
        out.append({"name": name + "Note", "components": [rect((0, 1), (60, y - 26), (430, 30), pivot=(0, 0.5)),
                                                          text(note, 20, 3, NOTE)]})
    return out


def switch_row(name, y):
    return [button(name + "OnBtn", (1, 1), (-60, y), (200, 64), ACCENT, "ON", DARK_TEXT,
                   [handler(name + "OnBtn_OnClick")], pivot=(1, 0.5)),
            button(name + "OffBtn", (1, 1), (-60, y), (200, 64), TAB, "OFF", WHITE,
                   [handler(name + "OffBtn_OnClick")], pivot=(1, 0.5))]


def slider_row(page, name, y):
    path = "./Panel/" + page + "/" + name + "Slider"
    bar = lambda n, amax, size, colour: {"name": n, "components": [rect((0, 0.5), (0, 0), size, anchor_max=amax), image(colour)]}
    return [{"name": name + "Slider", "components": [
                rect((1, 1), (-240, y), (380, 64), pivot=(1, 0.5)), image([0, 0, 0, 0]),
                {"type": "Slider", "fillRect": path + "/Fill", "handleRect": path + "/Handle", "minValue": 0, "maxValue": 1,
                 "value": 0.5, "onValueChanged": [handler(name + "Slider_OnValueChanged")]}],
             "children": [bar("Track", (1, 0.5), (0, 14), TRACK), bar("Fill", (0.5, 0.5), (0, 14), ACCENT),
                          {"name": "Handle", "components": [rect((0.5, 0.5), (0, 0), (44, 44)), image(HANDLE)]}]},
            {"name": name + "Value", "components": [rect((1, 1), (-50, y), (170, 56), pivot=(1, 0.5)),
                                                     text("", FONT, 5, ACCENT)]}]


def page(name, rows, shown):
    children = []
    for i, (kind, row, caption, note) in enumerate(rows):
        y = ROW_TOP - i * ROW_STEP
        children += label(row, y, caption, note)
        children += switch_row(row, y) if kind == "switch" else slider_row(name, row, y)
    p = {"name": name, "components": [fill()], "children": children}
    if not shown:
        p["active"] = False
    return p


def template():
    tab_w, tab_gap = 240, 16
    n = len(PAGES)
    tabs = []
    for i, (name, _) in enumerate(PAGES):
        x = (i - (n - 1) / 2) * (tab_w + tab_gap)
        tabs.append(button(name + "Tab", (0.5, 1), (x, -110), (tab_w, 64), ACCENT if i == 0 else TAB, name.upper(),
                           DARK_TEXT if i == 0 else WHITE, [handler("ShowPage", [i])]))
    panel = {"name": "Panel", "components": [rect((0.5, 0.5), (0, 0), PANEL_SIZE), image(PANEL)], "children": [
        {"name": "Accent", "components": [rect((0, 1), (0, 0), (0, 6), pivot=(0.5, 1), anchor_max=(1, 1)),
                                          image(ACCENT, target=False)]},
        {"name": "Title", "components": [rect((0, 1), (0, -20), (-80, 50), pivot=(0.5, 1), anchor_max=(1, 1)),
                                         text("SETTINGS", 40, 4, ACCENT)]},
        *tabs,
        {"name": "Divider", "components": [rect((0, 1), (0, -148), (-120, 2), anchor_max=(1, 1)), image(TRACK, target=False)]},
        *[page(name, rows, i == 0) for i, (name, rows) in enumerate(PAGES)],
        button("DoneBtn", (0.5, 0), (0, 30), (300, 76), ACCENT, "DONE", DARK_TEXT, None, pivot=(0.5, 0)),
    ]}
    at = lambda p, n: "./Panel/" + p + "/" + n
    settings = {
        "type": "Settings",
        "pages": ["./Panel/" + name for name, _ in PAGES],
        "pageTabs": ["./Panel/" + name + "Tab" for name, _ in PAGES],
        "tabSelectedClr": ACCENT, "tabNormalClr": TAB, "tabSelectedTextClr": DARK_TEXT, "tabNormalTextClr": WHITE,
        "musicOnBtn": at("Audio", "MusicOnBtn"), "musicOffBtn": at("Audio", "MusicOffBtn"),
        "soundOnBtn": at("Audio", "SoundOnBtn"), "soundOffBtn": at("Audio", "SoundOffBtn"),
        "aimSensiSlider": at("Controls", "AimSensiSlider"), "aimSensiValueTxt": at("Controls", "AimSensiValue"),
        "zoomAimSensiSlider": at("Controls", "ZoomAimSensiSlider"), "zoomAimSensiValueTxt": at("Controls", "ZoomAimSensiValue"),
        "mouseSmoothingOnBtn": at("Controls", "MouseSmoothingOnBtn"), "mouseSmoothingOffBtn": at("Controls", "MouseSmoothingOffBtn"),
        "hudSizeSlider": at("Graphics", "HudSizeSlider"), "hudSizeValueTxt": at("Graphics", "HudSizeValue"),
        "frameTimeOnBtn": at("Graphics", "FrameTimeOnBtn"), "frameTimeOffBtn": at("Graphics", "FrameTimeOffBtn"),
        "doneBtn": "./Panel/DoneBtn",
        "minSensi": 0.03, "maxSensi": 0.45,
        # The starting weapon's sights over the view's field of view.
        "zoomFovRatio": 0.7692,
    }
    return {"name": "Settings",
            "components": [{"type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 1, "sortOrder": 50},
                           {"type": "RectTransform"}, settings],
            "children": [{"name": "Dim", "components": [fill(), image([0, 0, 0, 0.6])]}, panel]}


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else ROOT
    with open(os.path.join(root, "Templates", "UI", "Settings.json"), "w") as f:
        json.dump(template(), f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
