#!/usr/bin/env python3
"""Draws the library demo's pictures in the suite's style: flat shapes in a
light ink and a warm amber accent over night-blue panels.

    draw_demo.py OUTPUT_DIR

bg.png (480 x 800): the page behind the list, a title band and a hint band.
page.png (440 x 640): a book page, the picture that the transitions move.
cover0.png .. cover4.png (40 x 52): book covers, one accent each.
"""
import os
import sys

from paint import Canvas, blur, circle, rounded_box, segment, vertical

LIGHT = (242, 245, 250)
AMBER = (255, 178, 84)
AMBER_DEEP = (246, 132, 62)
NIGHT = (10, 14, 34)
DUSK = (34, 46, 92)
ACCENTS = [AMBER, (120, 200, 255), (140, 220, 160), (236, 120, 150), (190, 160, 255)]


def bg():
    c = Canvas(480, 800)
    c.paint(rounded_box(-8, -8, 488, 808, 0), vertical(DUSK + (1.0,), NIGHT + (1.0,), 0, 800))
    c.paint(rounded_box(-8, -8, 488, 56, 0), NIGHT, 0.55)
    c.paint(segment(16, 56.5, 464, 56.5, 1.0), AMBER, 0.5)
    c.paint(rounded_box(-8, 744, 488, 808, 0), NIGHT, 0.55)
    c.paint(segment(16, 743.5, 464, 743.5, 1.0), LIGHT, 0.2)
    for x, y, r in [(420, 28, 10), (444, 20, 5), (396, 36, 4)]:
        c.paint(circle(x, y, r), AMBER, 0.35)
    return c


def page():
    c = Canvas(440, 640)
    c.paint(rounded_box(0, 0, 440, 640, 12), (250, 246, 236))
    c.paint(rounded_box(0, 0, 440, 70, 12), AMBER)
    c.paint(rounded_box(0, 40, 440, 70, 0), AMBER)
    for i in range(14):
        y = 110 + i * 36
        width = 360 if i % 5 != 4 else 220
        c.paint(rounded_box(40, y, 40 + width, y + 6, 3), (120, 128, 150), 0.55)
    c.paint(circle(220, 600, 12), AMBER_DEEP, 0.8)
    return c


def cover(accent):
    def draw():
        c = Canvas(40, 52)
        c.paint(blur(rounded_box(2, 3, 39, 52, 4), 1.5), NIGHT, 0.5)
        c.paint(rounded_box(0, 0, 37, 49, 4), DUSK)
        c.paint(rounded_box(0, 0, 6, 49, 3), accent)
        c.paint(rounded_box(11, 10, 31, 14, 2), LIGHT, 0.9)
        c.paint(rounded_box(11, 18, 27, 21, 1.5), LIGHT, 0.6)
        c.paint(circle(21, 36, 6), accent, 0.9)
        return c
    return draw


PICTURES = {"bg.png": bg, "page.png": page}
PICTURES.update({"cover%d.png" % i: cover(a) for i, a in enumerate(ACCENTS)})


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: draw_demo.py OUTPUT_DIR")
    os.makedirs(sys.argv[1], exist_ok=True)
    for name, draw in PICTURES.items():
        draw().save_png(os.path.join(sys.argv[1], name))


if __name__ == "__main__":
    main()
