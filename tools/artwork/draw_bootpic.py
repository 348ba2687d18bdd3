#!/usr/bin/env python3
"""Draws the power picture's source, apps/pwrshow/bootpic.png (480 x 272,
opaque): the suite's power mark and name on a deep blue ground. The build
turns that file into the program's pixel array (tools/rgb565_array.py); run
this by hand only to change the picture.

    draw_bootpic.py OUT.png LABEL_FONT
"""
import sys

from draw_calc import raster
from paint import Canvas, arc, blur, circle, horizontal, mask_colour, ring, rounded_box, segment, vertical

LIGHT = (242, 245, 250)
AMBER = (255, 178, 84)
AMBER_DEEP = (246, 132, 62)
NIGHT = (10, 14, 34)
W, H = 480, 272


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: draw_bootpic.py OUT.png LABEL_FONT")
    font = sys.argv[2]
    c = Canvas(W, H)
    c.paint(rounded_box(-1, -1, W + 1, H + 1, 0), vertical((22, 58, 138, 1.0), (8, 22, 70, 1.0), 0, H))
    # A soft light behind the mark and faint rings around it.
    c.paint(blur(circle(240, 108, 70), 60), (70, 130, 230), 0.35)
    for r in (86, 104, 122):
        c.paint(ring(240, 108, r, 1.0), LIGHT, 0.07)
    # The power mark: an open ring and its bar, amber with a dark shadow.
    mark = lambda dx, dy: [arc(240 + dx, 108 + dy, 38, 9, -50, 230), segment(240 + dx, 58 + dy, 240 + dx, 102 + dy, 9)]
    for part in mark(0, 3):
        c.paint(blur(part, 4), NIGHT, 0.45)
    for part in mark(0, 0):
        c.paint(part, horizontal(AMBER + (1.0,), AMBER_DEEP + (1.0,), 200, 280))
    # The name, and a rule under it.
    for text, points, top, height, colour in (("VX31", 34, 168, 44, LIGHT), ("power on", 13, 226, 20, (180, 200, 235))):
        mask = raster(W, height, font, points, ["-gravity", "center", "-annotate", "+0+0", text])
        c.paint(rounded_box(0, top, W, top + height, 0), mask_colour(mask, W, 0, top, colour))
    c.paint(segment(196, 219.5, 284, 219.5, 1.5), lambda x, y: AMBER + (1.0 - abs(x - 240) / 44.0,))
    c.save_png(sys.argv[1])


if __name__ == "__main__":
    main()
