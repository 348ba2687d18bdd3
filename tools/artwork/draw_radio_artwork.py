#!/usr/bin/env python3
"""Draws the pictures of the FM radio and the radio settings.

    draw_radio_artwork.py OUTPUT_DIR [NAME...]

OUTPUT_DIR mirrors the device's file system: the pictures land in
OUTPUT_DIR/usr/local/apps/fm/resource/fm/. With names, only those pictures
are drawn. The style is the music programs' (draw_artwork.py): light ink, a
warm amber accent, translucent night-blue panels; the menu frame, focus bar,
battery and speaker are theirs.
"""
import draw_artwork as music
from draw_artwork import AMBER, AMBER_DEEP, LIGHT, NIGHT
from paint import Canvas, draw_named, blur, circle, horizontal, outline, polygon, ring, arc, rounded_box, segment, vertical

RES = "usr/local/apps/fm/resource/fm"

# The tuning pages' layout: digits 40 x 52 at y 120, the decimal point 20
# wide, the digit frame drawn 14 pixels left of its digit and 27 above, the
# scale at y 200 and its pointer at y 212, whose needle is its middle column:
# the pointer's x runs from 31 (band start) to 437 (band end).
DIGIT_W, DIGIT_H = 40, 52
FRAME_W, FRAME_H = 68, 86
POINTER_W, POINTER_H = 12, 40
SCALE_H = 72
NEEDLE = POINTER_W / 2.0


def fm_big():
    """The tuning pages' frame over the background: a shaded status band,
    a display window behind the frequency digits and the label, and a soft
    foot under the scale."""
    c = Canvas(480, 272)
    c.paint(rounded_box(-8, -8, 488, 56, 0), vertical(NIGHT + (0.60,), NIGHT + (0.0,), 0, 56))
    c.paint(blur(rounded_box(10, 104, 470, 190, 16), 5), NIGHT, 0.35)
    c.paint(rounded_box(12, 106, 468, 188, 14), vertical(NIGHT + (0.55,), NIGHT + (0.40,), 106, 188))
    c.paint(outline(rounded_box(12, 106, 468, 188, 14), 1.2), LIGHT, 0.22)
    c.paint(segment(40, 106.5, 440, 106.5, 1.0), horizontal(AMBER + (0.0,), AMBER + (0.9,), 40, 240))
    # Radio waves beside the heading.
    for r, a in ((6, 0.9), (11, 0.6), (16, 0.35)):
        c.paint(arc(30, 28, r, 1.6, -50, 50), AMBER, a)
    c.paint(circle(30, 28, 2.6), LIGHT)
    return c


def select_tiao():
    """The frequency scale, 480 x 72 at y 200: a groove with a tick every
    fortieth of the band, longer ones every fifth, under the pointer's path."""
    c = Canvas(480, SCALE_H)
    c.paint(rounded_box(-8, 0, 488, SCALE_H + 8, 0), vertical(NIGHT + (0.0,), NIGHT + (0.65,), 0, 16))
    left, right = 31 + NEEDLE, 437 + NEEDLE
    c.paint(rounded_box(left - 8, 30, right + 8, 36, 3), NIGHT, 0.6)
    for i in range(41):
        x = left + (right - left) * i / 40.0
        major = i % 5 == 0
        c.paint(segment(x, 22 if major else 26, x, 30, 1.4 if major else 1.0), LIGHT, 0.85 if major else 0.5)
    return c


def select_kuang():
    """The pointer on the scale: an amber needle with a light cap."""
    c = Canvas(POINTER_W, POINTER_H)
    c.paint(blur(segment(NEEDLE, 4, NEEDLE, 36, 3.0), 2), NIGHT, 0.5)
    c.paint(segment(NEEDLE, 4, NEEDLE, 36, 2.4), AMBER)
    c.paint(polygon([(1, 0), (POINTER_W - 1, 0), (NEEDLE, 7)]), LIGHT)
    return c


def select_kuang2():
    """The frame around the digit being adjusted."""
    c = Canvas(FRAME_W, FRAME_H)
    box = rounded_box(6, 20, FRAME_W - 6, FRAME_H - 6, 7)
    c.paint(box, LIGHT, 0.10)
    c.paint(outline(box, 2.0), AMBER)
    c.paint(polygon([(FRAME_W / 2.0 - 6, 10), (FRAME_W / 2.0 + 6, 10), (FRAME_W / 2.0, 17)]), AMBER)
    return c


# Seven segments: a top, b upper right, c lower right, d bottom, e lower
# left, f upper left, g middle; which of them each digit lights.
SEGMENTS = {
    0: "abcdef", 1: "bc", 2: "abdeg", 3: "abcdg", 4: "bcfg",
    5: "acdfg", 6: "acdefg", 7: "abc", 8: "abcdefg", 9: "abcdfg",
}


def segment_shape(name):
    x0, x1 = 9.0, 31.0
    y0, ym, y1 = 6.0, 26.0, 46.0
    lines = {
        "a": (x0 + 3, y0, x1 - 3, y0), "g": (x0 + 3, ym, x1 - 3, ym), "d": (x0 + 3, y1, x1 - 3, y1),
        "f": (x0, y0 + 3, x0, ym - 3), "b": (x1, y0 + 3, x1, ym - 3),
        "e": (x0, ym + 3, x0, y1 - 3), "c": (x1, ym + 3, x1, y1 - 3),
    }
    return segment(*lines[name], 4.2)


def digit(d):
    """A frequency digit, 40 x 52: lit segments in light ink over the faint
    shapes of the unlit ones."""
    c = Canvas(DIGIT_W, DIGIT_H)
    for name in "abcdefg":
        if name not in SEGMENTS[d]:
            c.paint(segment_shape(name), LIGHT, 0.07)
    for name in SEGMENTS[d]:
        c.paint(blur(segment_shape(name), 2.5), AMBER, 0.30)
    for name in SEGMENTS[d]:
        c.paint(segment_shape(name), LIGHT)
    return c


def point():
    """The decimal point, 20 x 52, on the digits' baseline."""
    c = Canvas(20, DIGIT_H)
    c.paint(blur(circle(10, 45, 3.2), 2.5), AMBER, 0.30)
    c.paint(circle(10, 45, 3.0), LIGHT)
    return c


def sub_bk():
    """The search menu's box of two rows, 120 x 58 at (180, 116)."""
    c = Canvas(120, 58)
    c.paint(blur(rounded_box(2, 2, 118, 56, 8), 2), NIGHT, 0.5)
    c.paint(rounded_box(1, 1, 119, 57, 8), NIGHT, 0.72)
    c.paint(outline(rounded_box(1, 1, 119, 57, 8), 1.2), LIGHT, 0.30)
    return c


def sub_item():
    """The focus bar of a row of the search menu's box, 120 x 25."""
    return music.focus_bar(120, 25, 4, 4, 5)


def hp_note_bk():
    """The headset note, 200 x 80 at (140, 96): a panel with headphones above
    the centred text line (y 126 on the screen, row 30 here)."""
    c = Canvas(200, 80)
    c.paint(blur(rounded_box(3, 3, 197, 77, 10), 3), NIGHT, 0.5)
    c.paint(rounded_box(2, 2, 198, 78, 10), NIGHT, 0.82)
    c.paint(outline(rounded_box(2, 2, 198, 78, 10), 1.4), AMBER, 0.8)
    c.paint(arc(100, 18, 10, 2.0, 180, 360), LIGHT)
    c.paint(rounded_box(87, 16, 93, 26, 2), AMBER)
    c.paint(rounded_box(107, 16, 113, 26, 2), AMBER)
    c.paint(ring(100, 58, 7, 1.6), LIGHT, 0.6)
    c.paint(segment(95, 53, 105, 63, 1.6), LIGHT, 0.6)
    return c


PICTURES = {
    "list_bottom.png": music.list_bottom,
    "rev.png": music.rev,
    "batzero_b.png": music.batzero_b,
    "batfull_b.png": music.batfull_b,
    "charge_b.png": music.charge_b,
    "AudioSpeaker.png": music.speaker,
    "fm_big.png": fm_big,
    "select_tiao.png": select_tiao,
    "select_kuang.png": select_kuang,
    "select_kuang2.png": select_kuang2,
    "point.png": point,
    "sub_bk.png": sub_bk,
    "sub_item.png": sub_item,
    "hp_note_bk.png": hp_note_bk,
}
for _d in range(10):
    PICTURES["%d.png" % _d] = (lambda d: lambda: digit(d))(_d)


def main():
    draw_named("draw_radio_artwork.py", RES, PICTURES)


if __name__ == "__main__":
    main()
