#!/usr/bin/env python3
"""Draws the video settings' themes and the voice recorder's pictures.

    draw_vidset_recorder.py OUTPUT_DIR

OUTPUT_DIR mirrors the device's file system: the pictures land in
OUTPUT_DIR/usr/local/apps/vidset/themes/ and .../recorder/res/, the folders
the two programs read from. The style is the music programs' (draw_artwork.py):
light ink and a warm amber accent over translucent night-blue panels.
"""
import math
import os
import sys

from draw_artwork import AMBER, AMBER_DEEP, LIGHT, NIGHT, circle_knob, list_bottom, rev
from paint import Canvas, arc, blur, circle, outline, polygon, ring, rounded_box, save_pictures, segment, union, vertical

VIDSET = "usr/local/apps/vidset/themes"
RECORDER = "usr/local/apps/recorder/res"

DUSK_TOP = (22, 30, 70, 1.0)
DUSK_BOTTOM = (58, 44, 84, 1.0)


def page(glow_x, glow_y):
    """An opaque 480 x 272 page: a dusk gradient with a soft amber glow."""
    c = Canvas(480, 272)
    c.paint(rounded_box(-8, -8, 488, 280, 0), vertical(DUSK_TOP, DUSK_BOTTOM, 0, 272))
    c.paint(blur(circle(glow_x, glow_y, 60), 70), AMBER_DEEP, 0.30)
    return c


def film_strip(c, x0, y0, length, angle_deg):
    """A faint strip of film frames running across the page."""
    a = math.radians(angle_deg)
    dx, dy = math.cos(a), math.sin(a)
    nx, ny = -dy, dx
    c.paint(segment(x0, y0, x0 + dx * length, y0 + dy * length, 34), NIGHT, 0.35)
    for i in range(0, int(length), 30):
        cx, cy = x0 + dx * (i + 15), y0 + dy * (i + 15)
        frame = polygon([(cx + dx * 11 + nx * 9, cy + dy * 11 + ny * 9), (cx - dx * 11 + nx * 9, cy - dy * 11 + ny * 9),
                         (cx - dx * 11 - nx * 9, cy - dy * 11 - ny * 9), (cx + dx * 11 - nx * 9, cy + dy * 11 - ny * 9)])
        c.paint(frame, LIGHT, 0.07)
        for side in (-14, 14):
            c.paint(circle(cx + nx * side, cy + ny * side, 1.6), LIGHT, 0.18)


def backgroud():
    """vidset's page: dusk, a film strip across the lower half and a play
    mark in the free right-hand corner, all faint under the menu rows."""
    c = page(380, 210)
    film_strip(c, -20, 236, 540, -8)
    c.paint(ring(404, 178, 34, 3.0), LIGHT, 0.20)
    c.paint(polygon([(393, 160), (423, 178), (393, 196)]), AMBER, 0.55)
    return c


def vidset_list_bottom():
    """The menu over the page: the music settings' list (a band of 27 rows
    on top, rows of 27 under it), with a screen and its play mark in the band,
    where this program has no title."""
    c = list_bottom()
    c.paint(outline(rounded_box(8, 5, 34, 22, 3), 1.6), LIGHT)
    c.paint(polygon([(17, 9), (26, 13.5), (17, 18)]), AMBER)
    c.paint(segment(40, 13.5, 120, 13.5, 1.0), lambda x, y: LIGHT + (0.35 * (1 - (x - 40) / 80.0),))
    return c


def set_bar_focus():
    """The focused row, 480 x 27: the music settings' highlight."""
    return rev()


def background():
    """The recorder's page: dusk with a glow behind the microphone."""
    c = page(240, 100)
    c.paint(rounded_box(-8, 226, 488, 280, 0), vertical(NIGHT + (0.0,), NIGHT + (0.45,), 226, 272))
    return c


def microphone(c, cx, top, scale, colour, alpha=1.0):
    """A microphone: capsule, cradle and stand."""
    w, h = 9 * scale, 26 * scale
    c.paint(rounded_box(cx - w, top, cx + w, top + h, w), colour, alpha)
    c.paint(arc(cx, top + h - 6 * scale, 14 * scale, 2.2 * scale, 10, 170), colour, alpha)
    c.paint(segment(cx, top + h + 8 * scale, cx, top + h + 15 * scale, 2.2 * scale), colour, alpha)
    c.paint(segment(cx - 8 * scale, top + h + 15 * scale, cx + 8 * scale, top + h + 15 * scale, 2.2 * scale),
            colour, alpha)


def zhuangshi():
    """Decoration, 400 x 140 at (40, 16): the name band (the file name is
    drawn at (90, 26)) with a small microphone at its left, and a large
    microphone between sound waves under it."""
    c = Canvas(400, 140)
    c.paint(blur(rounded_box(2, 4, 398, 38, 10), 3), NIGHT, 0.35)
    c.paint(rounded_box(0, 2, 400, 36, 10), NIGHT, 0.55)
    c.paint(segment(14, 35.5, 386, 35.5, 1.0), lambda x, y: AMBER + (0.8 * (1 - abs(x - 200) / 200.0),))
    microphone(c, 26, 7, 0.62, AMBER)
    microphone(c, 200, 50, 1.5, LIGHT, 0.9)
    c.paint(circle(200, 63, 3.5), AMBER_DEEP)
    for i, r in enumerate((34, 50, 66)):
        a = 0.5 - 0.13 * i
        c.paint(arc(200, 78, r, 2.4, -40, 40), AMBER, a)
        c.paint(arc(200, 78, r, 2.4, 140, 220), AMBER, a)
    return c


def progress_background():
    """The panel behind the two times, 320 x 32 at (80, 168)."""
    c = Canvas(320, 32)
    c.paint(blur(rounded_box(2, 3, 318, 31, 8), 2.5), NIGHT, 0.35)
    c.paint(rounded_box(0, 1, 320, 30, 8), NIGHT, 0.55)
    return c


def pdp():
    """The progress bar, 284 x 8 at (110, 208): the knob's centre runs along
    its middle row from x 116 to 388."""
    c = Canvas(284, 8)
    c.paint(rounded_box(0, 1, 284, 7, 3), LIGHT, 0.30)
    c.paint(rounded_box(0, 1, 40, 7, 3), lambda x, y: AMBER_DEEP + (1.0 - x / 40.0,))
    return c


def state_icon(shape):
    """A state icon, 24 x 36 at (80, 187): the glyph sits in rows 16..32,
    left of the bar and under the elapsed time."""
    c = Canvas(24, 36)
    c.paint(blur(shape(0.0, 0.8), 1.6), NIGHT, 0.5)
    c.paint(shape(0.0, 0.0), LIGHT)
    return c


def play():
    """Idle: the red dot that starts a recording."""
    c = state_icon(lambda dx, dy: ring(11 + dx, 25 + dy, 7.5, 1.6))
    c.paint(circle(11, 25, 5), (236, 72, 64))
    return c


def pause():
    return state_icon(lambda dx, dy: union(rounded_box(5 + dx, 18 + dy, 9.5 + dx, 32 + dy, 1),
                                           rounded_box(12.5 + dx, 18 + dy, 17 + dx, 32 + dy, 1)))


PICTURES = {
    VIDSET: {
        "backgroud.png": backgroud,
        "list_bottom.png": vidset_list_bottom,
        "set_bar_focus.png": set_bar_focus,
    },
    RECORDER: {
        "background.png": background,
        "zhuangshi.png": zhuangshi,
        "pdp.png": pdp,
        "progress_background.png": progress_background,
        "play.png": play,
        "pause.png": pause,
        # The player's knob, 22 x 36 at (105 + progress, 194): its centre
        # (11, 18) lies on the bar's middle row (212).
        "circle.png": circle_knob,
    },
}


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: draw_vidset_recorder.py OUTPUT_DIR")
    for folder, pictures in PICTURES.items():
        save_pictures(pictures, os.path.join(sys.argv[1], folder))


if __name__ == "__main__":
    main()
