#!/usr/bin/env python3
"""Draws the firmware updater's pictures.

    draw_updater.py OUTPUT_DIR

OUTPUT_DIR mirrors the device's file system: the pictures land in
OUTPUT_DIR/usr/local/apps/update/resource/. The suite's style: flat shapes in
a light ink and the amber accent over translucent night-blue panels. The
dialogs carry their own alpha (the program's per-surface alpha does not
apply to pictures that have one).
"""
import os
import sys

from paint import Canvas, circle, fading_rule, framed, outline, ring, rounded_box, save_pictures, segment, vertical, horizontal

RES = "usr/local/apps/update/resource"

LIGHT = (242, 245, 250)
AMBER = (255, 178, 84)
AMBER_DEEP = (246, 132, 62)
NIGHT = (10, 14, 34)
DUSK = (28, 44, 92)


def wallp():
    """The full-screen background: a night-blue gradient, a faint card
    outline with its contacts, and rings behind the dialog's place."""
    c = Canvas(480, 272)
    c.paint(rounded_box(-8, -8, 488, 280, 0), vertical(DUSK + (1.0,), NIGHT + (1.0,), 0, 272))
    for r in range(90, 200, 22):
        c.paint(ring(240, 136, r, 1.0), LIGHT, 0.05)
    # A memory card in the lower right, drawn as a faint outline.
    c.paint(outline(rounded_box(380, 168, 452, 252, 6), 1.2), LIGHT, 0.16)
    for i in range(6):
        c.paint(rounded_box(388 + 10 * i, 174, 394 + 10 * i, 188, 1.5), AMBER, 0.22)
    c.paint(segment(20, 250.5, 360, 250.5, 1.0), horizontal(AMBER + (0.0,), AMBER + (0.35,), 20, 360))
    return c


def dialog(accent):
    """A dialog frame of 160 x 136 at (160, 68): a translucent panel with an
    amber rule under its top and a faint edge."""
    c = framed(160, 136, 10, vertical(NIGHT + (0.86,), NIGHT + (0.74,), 0, 136), LIGHT, 0.22)
    fading_rule(c, 14, 146, 6.5, accent)
    return c


def sel():
    """The highlight under the chosen button, 60 x 22."""
    return framed(60, 22, 6, vertical(AMBER + (0.55,), AMBER_DEEP + (0.45,), 0, 22), AMBER, 0.9)


def indicator_bar():
    """The progress groove, 130 x 16 at (185, 130); the dots sit at y 134."""
    c = Canvas(130, 16)
    c.paint(rounded_box(0, 0, 130, 16, 8), NIGHT, 0.6)
    c.paint(outline(rounded_box(0.5, 0.5, 129.5, 15.5, 7.5), 1.0), LIGHT, 0.35)
    return c


def bardot():
    """One progress dot, 8 x 8."""
    c = Canvas(8, 8)
    c.paint(circle(4, 4, 3.6), AMBER)
    c.paint(circle(3.2, 3.0, 1.2), LIGHT, 0.6)
    return c


PICTURES = {
    "wallp.png": wallp,
    "tanchu1.png": lambda: dialog(LIGHT),
    "tanchu2.png": lambda: dialog(AMBER),
    "tanchu3.png": lambda: dialog(AMBER),
    "indicator_bar.png": indicator_bar,
    "11.png": sel,
    "bardot.png": bardot,
}


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: draw_updater.py OUTPUT_DIR")
    save_pictures(PICTURES, os.path.join(sys.argv[1], RES))


if __name__ == "__main__":
    main()
