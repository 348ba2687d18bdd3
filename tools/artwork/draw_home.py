#!/usr/bin/env python3
"""Draws the board home's pictures (the board's own launcher, never on the
device).

    draw_home.py OUTPUT_DIR [NAME...]

The pictures land in OUTPUT_DIR itself, named "<name>.png"; the two
wallpapers, which the home puts among the launcher's own on the board, in
OUTPUT_DIR/wallpapers/. The suite's style:
flat shapes in a light ink with the amber accent, on translucent night-blue
tiles and panels, as the updater's dialogs and the radio's pages have them.
"""
import math
import os
import sys

from paint import (Canvas, arc, circle, fading_rule, framed, horizontal, outline, polygon, polyline, ring, rounded_box,
                   save_pictures, segment, union, vertical)

LIGHT = (242, 245, 250)
AMBER = (255, 178, 84)
AMBER_DEEP = (246, 132, 62)
NIGHT = (10, 14, 34)
DUSK = (28, 44, 92)

ICON = 48


def tile():
    """The icon's tile: a rounded night-blue square with a faint edge and a
    soft light at its top."""
    c = Canvas(ICON, ICON)
    c.paint(rounded_box(1, 1, 47, 47, 10), vertical(DUSK + (0.92,), NIGHT + (0.92,), 1, 47))
    c.paint(outline(rounded_box(1.5, 1.5, 46.5, 46.5, 9.5), 1.0), LIGHT, 0.25)
    c.paint(segment(12, 4.5, 36, 4.5, 1.2), horizontal(LIGHT + (0.0,), LIGHT + (0.35,), 12, 24))
    return c


def note(c, x, y, s=1.0, colour=LIGHT):
    """An eighth note whose head's centre is (x, y)."""
    c.paint(circle(x, y, 4.2 * s), colour)
    c.paint(segment(x + 3.6 * s, y, x + 3.6 * s, y - 17 * s, 1.8 * s), colour)
    c.paint(polyline([(x + 3.6 * s, y - 17 * s), (x + 10 * s, y - 12 * s), (x + 9 * s, y - 7 * s)], 1.8 * s), AMBER)


def sliders(c, x0, y0):
    for i, at in enumerate((0.3, 0.7, 0.5)):
        x = x0 + 5 * i
        c.paint(segment(x, y0, x, y0 + 14, 1.2), LIGHT, 0.7)
        c.paint(circle(x, y0 + 14 * (1 - at), 2.0), AMBER)


def icon_music():
    c = tile()
    note(c, 18, 32)
    note(c, 30, 29, 0.8)
    return c


def icon_music_settings():
    c = tile()
    note(c, 15, 32)
    sliders(c, 28, 14)
    return c


def radio_body(c):
    c.paint(rounded_box(9, 20, 39, 38, 4), LIGHT, 0.9)
    c.paint(segment(14, 20, 30, 9, 1.6), LIGHT)
    c.paint(circle(30, 29, 5), NIGHT)
    c.paint(circle(30, 29, 2.2), AMBER)
    for i in range(3):
        c.paint(segment(13, 25 + 4 * i, 21, 25 + 4 * i, 1.4), NIGHT, 0.8)


def icon_radio():
    c = tile()
    radio_body(c)
    c.paint(arc(30, 9, 5, 1.4, 200, 340), AMBER)
    return c


def icon_radio_settings():
    c = tile()
    for r in (5, 10, 15):
        c.paint(arc(14, 30, r, 1.6, 250, 340), LIGHT if r < 15 else AMBER)
    c.paint(circle(14, 30, 2.2), AMBER)
    sliders(c, 29, 16)
    return c


def icon_video_settings():
    c = tile()
    c.paint(outline(rounded_box(8, 12, 40, 34, 3), 2.0), LIGHT)
    c.paint(polygon([(21, 17), (21, 29), (30, 23)]), AMBER)
    c.paint(segment(18, 39, 30, 39, 2.0), LIGHT, 0.8)
    return c


def icon_recorder():
    c = tile()
    c.paint(rounded_box(18, 8, 30, 28, 6), LIGHT)
    c.paint(arc(24, 22, 10, 1.8, 20, 160), LIGHT)
    c.paint(segment(24, 32, 24, 38, 1.8), LIGHT)
    c.paint(segment(18, 38.5, 30, 38.5, 1.8), LIGHT)
    c.paint(circle(36, 12, 3), AMBER)
    return c


def icon_reader():
    c = tile()
    c.paint(polygon([(8, 14), (23, 17), (23, 38), (8, 35)]), LIGHT, 0.95)
    c.paint(polygon([(40, 14), (25, 17), (25, 38), (40, 35)]), LIGHT, 0.8)
    for i in range(3):
        c.paint(segment(11, 21 + 5 * i, 20, 23 + 5 * i, 1.0), NIGHT, 0.7)
    c.paint(polygon([(33, 15), (37, 14), (37, 24), (35, 22), (33, 24)]), AMBER)
    return c


def icon_calculator():
    c = tile()
    c.paint(rounded_box(12, 7, 36, 41, 3), LIGHT, 0.9)
    c.paint(rounded_box(15, 10, 33, 17, 1.5), NIGHT, 0.85)
    for row in range(3):
        for col in range(3):
            colour = AMBER if (row, col) == (2, 2) else NIGHT
            c.paint(rounded_box(15 + 6.5 * col, 20 + 6.7 * row, 20 + 6.5 * col, 25 + 6.7 * row, 1.2), colour, 0.85)
    return c


def clock(c):
    c.paint(ring(24, 27, 12, 2.2), LIGHT)
    c.paint(segment(24, 9, 24, 13, 2.4), LIGHT)
    c.paint(segment(21, 8.5, 27, 8.5, 2.0), LIGHT)


def icon_stopwatch():
    c = tile()
    clock(c)
    c.paint(segment(24, 27, 30, 20, 2.0), AMBER)
    c.paint(circle(24, 27, 1.8), AMBER)
    return c


def icon_countdown():
    c = tile()
    c.paint(segment(15, 9, 33, 9, 2.0), LIGHT)
    c.paint(segment(15, 39, 33, 39, 2.0), LIGHT)
    c.paint(outline(polygon([(17, 10), (31, 10), (24, 24), (31, 38), (17, 38), (24, 24)]), 1.6), LIGHT)
    c.paint(polygon([(19, 37), (29, 37), (24, 30)]), AMBER)
    c.paint(polygon([(20, 13), (28, 13), (24, 20)]), AMBER, 0.6)
    return c


def icon_power():
    c = tile()
    c.paint(arc(24, 26, 12, 2.6, -50, 230), LIGHT)
    c.paint(segment(24, 9, 24, 24, 2.6), AMBER)
    return c


def icon_usb():
    c = tile()
    c.paint(segment(24, 10, 24, 38, 2.0), LIGHT)
    c.paint(polygon([(24, 6), (19, 13), (29, 13)]), LIGHT)
    c.paint(polyline([(24, 31), (15, 24), (15, 19)], 2.0), LIGHT)
    c.paint(circle(15, 18, 2.6), AMBER)
    c.paint(polyline([(24, 27), (33, 21), (33, 16)], 2.0), LIGHT)
    c.paint(rounded_box(30.5, 12, 35.5, 17, 0.5), AMBER)
    c.paint(circle(24, 39, 3), LIGHT)
    return c


def icon_update():
    c = tile()
    c.paint(arc(24, 24, 13, 2.4, -60, 220), LIGHT)
    c.paint(polygon([(35, 8), (38, 18), (28, 16)]), LIGHT)
    c.paint(segment(24, 15, 24, 30, 2.4), AMBER)
    c.paint(polyline([(18.5, 25), (24, 31), (29.5, 25)], 2.4), AMBER)
    return c


def folder(c, x0, y0, w, h, colour=LIGHT, alpha=0.95):
    tab = union(rounded_box(x0, y0, x0 + w * 0.42, y0 + h * 0.35, 2), rounded_box(x0, y0 + h * 0.18, x0 + w, y0 + h, 2.5))
    c.paint(tab, colour, alpha)


def icon_files():
    c = tile()
    folder(c, 8, 11, 32, 26)
    c.paint(rounded_box(8, 19, 40, 37, 2.5), AMBER, 0.9)
    return c


def icon_settings():
    c = tile()
    teeth = [segment(24 + 11 * math.cos(math.radians(a)), 24 + 11 * math.sin(math.radians(a)),
                     24 + 15 * math.cos(math.radians(a)), 24 + 15 * math.sin(math.radians(a)), 4.4)
             for a in range(0, 360, 45)]
    c.paint(union(ring(24, 24, 9, 5), *teeth), LIGHT)
    c.paint(circle(24, 24, 3.2), AMBER)
    return c


def icon_help():
    c = tile()
    c.paint(ring(24, 24, 15, 2.0), LIGHT, 0.6)
    c.paint(arc(24, 19, 6, 2.8, 180, 405), AMBER)
    c.paint(segment(24, 25.5, 24, 29, 2.8), AMBER)
    c.paint(circle(24, 35, 1.9), AMBER)
    return c


def bar():
    """The title bar, 480 x 30."""
    c = Canvas(480, 30)
    c.paint(rounded_box(-4, -4, 484, 30, 0), vertical(NIGHT + (0.88,), DUSK + (0.72,), 0, 30))
    c.paint(segment(0, 29.5, 480, 29.5, 1.0), horizontal(AMBER + (0.0,), AMBER + (0.7,), 0, 240))
    return c


def footer():
    """The line at the bottom, 480 x 22."""
    c = Canvas(480, 22)
    c.paint(rounded_box(-4, 0, 484, 26, 0), vertical(DUSK + (0.6,), NIGHT + (0.88,), 0, 22))
    c.paint(segment(0, 0.5, 480, 0.5, 1.0), horizontal(LIGHT + (0.3,), LIGHT + (0.0,), 0, 480))
    return c


def focus():
    """The highlight behind the chosen place of the grid, 76 x 70."""
    return framed(76, 70, 10, vertical(AMBER + (0.30,), AMBER_DEEP + (0.18,), 0, 70), AMBER, 0.9, 1.2)


def running():
    """The mark of a program running in the background, 16 x 16."""
    c = Canvas(16, 16)
    c.paint(circle(8, 8, 6.5), NIGHT, 0.8)
    c.paint(circle(8, 8, 4.5), AMBER)
    return c


def dialog():
    """The message panel, 360 x 100."""
    c = framed(360, 100, 10, vertical(NIGHT + (0.92,), DUSK + (0.88,), 0, 100), LIGHT, 0.3)
    fading_rule(c, 20, 340, 6.5, AMBER)
    return c


def panel():
    """The ground of the key legend, 464 x 212."""
    return framed(464, 212, 10, vertical(NIGHT + (0.78,), NIGHT + (0.66,), 0, 212), LIGHT, 0.18)


def row_focus():
    """The bar under the chosen row of a list, 464 x 26."""
    return framed(464, 26, 7, horizontal(AMBER + (0.34,), AMBER_DEEP + (0.10,), 0, 464), AMBER, 0.7)


def row_folder():
    c = Canvas(20, 20)
    folder(c, 1, 3, 18, 14, AMBER)
    return c


def row_music():
    c = Canvas(20, 20)
    note(c, 7, 15, 0.62)
    return c


def row_update():
    c = Canvas(20, 20)
    c.paint(rounded_box(4, 2, 16, 18, 2), LIGHT, 0.9)
    c.paint(segment(10, 5, 10, 12, 1.8), AMBER)
    c.paint(polyline([(7, 10), (10, 13.5), (13, 10)], 1.8), AMBER)
    return c


def row_file():
    c = Canvas(20, 20)
    c.paint(polygon([(4, 2), (12, 2), (16, 6), (16, 18), (4, 18)]), LIGHT, 0.8)
    c.paint(polygon([(12, 2), (16, 6), (12, 6)]), NIGHT, 0.5)
    return c


def wallpaper_dawn():
    """A wallpaper of the launcher's, 480 x 272: night at the top giving way
    to an amber dawn, with rings over the horizon."""
    c = Canvas(480, 272)
    c.paint(rounded_box(-8, -8, 488, 280, 0), vertical(NIGHT + (1.0,), AMBER_DEEP + (1.0,), 0, 300))
    c.paint(circle(240, 300, 120), AMBER, 0.35)
    for r in range(140, 330, 30):
        c.paint(ring(240, 300, r, 1.2), LIGHT, 0.08)
    return c


def wallpaper_night():
    """A wallpaper of the launcher's, 480 x 272: a deep night with a few
    stars and a thin amber line low across it."""
    c = Canvas(480, 272)
    c.paint(rounded_box(-8, -8, 488, 280, 0), vertical(DUSK + (1.0,), NIGHT + (1.0,), 0, 272))
    seed = 7
    for _ in range(40):
        seed = (seed * 1103515245 + 12345) % 2147483648
        x, y = seed % 480, (seed // 480) % 200
        c.paint(circle(x + 0.5, y + 0.5, 0.9 + (seed % 3) * 0.3), LIGHT, 0.35 + (seed % 5) * 0.1)
    c.paint(segment(0, 228.5, 480, 228.5, 1.0), horizontal(AMBER + (0.0,), AMBER + (0.5,), 0, 480))
    return c


PICTURES = {name + ".png": fn for name, fn in (
    ("music", icon_music), ("music_settings", icon_music_settings), ("radio", icon_radio),
    ("radio_settings", icon_radio_settings), ("video_settings", icon_video_settings), ("recorder", icon_recorder),
    ("reader", icon_reader), ("calculator", icon_calculator), ("stopwatch", icon_stopwatch),
    ("countdown", icon_countdown), ("power", icon_power), ("usb", icon_usb), ("update", icon_update),
    ("files", icon_files), ("settings", icon_settings), ("help", icon_help),
    ("bar", bar), ("footer", footer), ("focus", focus), ("running", running), ("dialog", dialog), ("panel", panel),
    ("row_focus", row_focus), ("row_folder", row_folder), ("row_music", row_music), ("row_update", row_update),
    ("row_file", row_file), ("wallpapers/vx31_dawn", wallpaper_dawn), ("wallpapers/vx31_night", wallpaper_night),
)}


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: draw_home.py OUTPUT_DIR [NAME...]")
    names = [n if n.endswith(".png") else n + ".png" for n in sys.argv[2:]]
    unknown = [n for n in names if n not in PICTURES]
    if unknown:
        sys.exit("draw_home.py: no picture named %s" % ", ".join(unknown))
    os.makedirs(os.path.join(sys.argv[1], "wallpapers"), exist_ok=True)
    save_pictures(PICTURES, sys.argv[1], names)


if __name__ == "__main__":
    main()
