#!/usr/bin/env python3
"""Draws the music player's and the music settings' pictures.

    draw_artwork.py OUTPUT_DIR [NAME...]

OUTPUT_DIR mirrors the device's file system: the pictures land in
OUTPUT_DIR/usr/local/apps/tunova/res/. With names, only those pictures are
drawn. One style throughout: flat shapes in a light ink and a warm amber
accent, over translucent night-blue panels that keep texts readable on the
launcher's wallpaper.
"""
from paint import (Canvas, arc, blur, circle, draw_named, horizontal, outline, polygon, polyline, ring,
                   rounded_box, segment, union, vertical)

RES = "usr/local/apps/tunova/res"

LIGHT = (242, 245, 250)
AMBER = (255, 178, 84)
AMBER_DEEP = (246, 132, 62)
NIGHT = (10, 14, 34)


def zhuangshi():
    """Decoration over the whole page: a shaded status band at the top, a
    faint disc behind the lyrics and a soft panel under the lyric lines
    (rows 70..160) that keeps them readable."""
    c = Canvas(480, 272)
    c.paint(rounded_box(-8, -8, 488, 48, 0), vertical(NIGHT + (0.55,), NIGHT + (0.0,), 0, 48))
    c.paint(blur(rounded_box(24, 72, 456, 164, 14), 6), NIGHT, 0.30)
    # The disc: its grooves, the label ring and a glint, all faint.
    for r in range(30, 66, 6):
        c.paint(ring(240, 116, r, 1.0), LIGHT, 0.06)
    c.paint(ring(240, 116, 70, 2.0), LIGHT, 0.16)
    c.paint(ring(240, 116, 20, 1.5), AMBER, 0.22)
    c.paint(arc(240, 116, 60, 3.0, 200, 250), LIGHT, 0.14)
    return c


def bottommp3():
    """The bottom bar, 480 x 44, drawn at y 228: a panel fading in over its
    top rows (the time text sits there) with a groove for the progress bar,
    whose pieces are drawn at rows 14..21 from column 27."""
    c = Canvas(480, 44)
    c.paint(rounded_box(-8, 0, 488, 52, 0), vertical(NIGHT + (0.0,), NIGHT + (0.62,), 0, 12))
    c.paint(segment(0, 0.5, 480, 0.5, 1.0),
            lambda x, y: LIGHT + (0.10 * (1.0 - abs(x - 240) / 240.0),))
    c.paint(rounded_box(25, 12, 449, 24, 6), NIGHT, 0.55)
    return c


def bar_piece(colour):
    c = Canvas(420, 8)
    c.paint(rounded_box(0, 1, 420, 7, 3), colour)
    return c


def pdp():
    """Progress bar, the part still to play."""
    return bar_piece(lambda x, y: LIGHT + (0.28,))


def pdu():
    """Progress bar, the part played."""
    return bar_piece(horizontal(AMBER_DEEP + (1.0,), AMBER + (1.0,), 0, 420))


def circle_knob():
    """The knob, 22 x 36: drawn at y 228 its centre (11, 18) lies on the middle
    row of the progress bar (246)."""
    c = Canvas(22, 36)
    c.paint(blur(circle(11, 19, 8), 3), NIGHT, 0.45)
    c.paint(circle(11, 18, 7.5), LIGHT)
    c.paint(circle(11, 18, 3.2), AMBER_DEEP)
    return c


def state_icon(shape):
    """A play state icon, 18 x 18 at (7, 236), with a soft shadow."""
    c = Canvas(18, 18)
    c.paint(blur(shape(0.0, 0.8), 1.6), NIGHT, 0.5)
    c.paint(shape(0.0, 0.0), LIGHT)
    return c


def play():
    return state_icon(lambda dx, dy: polygon([(5 + dx, 3 + dy), (15 + dx, 9 + dy), (5 + dx, 15 + dy)]))


def pause():
    return state_icon(lambda dx, dy: union(rounded_box(4 + dx, 3 + dy, 8 + dx, 15 + dy, 1),
                                           rounded_box(10 + dx, 3 + dy, 14 + dx, 15 + dy, 1)))


def stop():
    return state_icon(lambda dx, dy: rounded_box(4 + dx, 4 + dy, 14 + dx, 14 + dy, 1.5))


def speaker():
    """The speaker before the volume number, 16 x 16 at (440, 30)."""
    c = Canvas(16, 16)
    c.paint(polygon([(1.5, 5.5), (4.5, 5.5), (8.5, 2), (8.5, 14), (4.5, 10.5), (1.5, 10.5)]), LIGHT)
    c.paint(arc(8, 8, 3.6, 1.4, -45, 45), AMBER)
    c.paint(arc(8, 8, 6.4, 1.4, -50, 50), AMBER, 0.7)
    return c


def battery(fill=None, bolt=False):
    """A battery of 32 x 22 lying with its terminal to the left, so that the
    gauge's filled part (the right-hand columns) reads as the charge left."""
    c = Canvas(32, 22)
    body = rounded_box(3, 3, 31, 19, 3)
    c.paint(body, NIGHT, 0.45)
    c.paint(rounded_box(0, 7.5, 4, 14.5, 1.2), LIGHT)
    c.paint(outline(body, 1.6), LIGHT)
    if fill:
        c.paint(rounded_box(6, 6, 28, 16, 1.2), fill)
    if bolt:
        c.paint(polygon([(19.5, 4.5), (11, 12), (16, 12), (13.5, 17.5), (22, 10), (17, 10)]), AMBER)
    return c


def batzero_b():
    return battery()


def batfull_b():
    return battery(fill=LIGHT)


def charge_b():
    return battery(bolt=True)


# Play-mode icons: 24 x 16, light strokes with amber arrowheads.
STROKE = 1.6


def arrowhead(x, y, direction):
    """A filled arrowhead with its tip at (x, y), pointing right (1) or left (-1)."""
    return polygon([(x, y), (x - 4.5 * direction, y - 3.2), (x - 4.5 * direction, y + 3.2)])


def mode_icon(draw):
    c = Canvas(24, 16)
    draw(c)
    return c


def loop(c):
    """A rounded loop running clockwise, with an arrow at the end of its top
    run (to the right) and of its bottom run (to the left)."""
    c.paint(segment(7, 3, 14, 3, STROKE), LIGHT)
    c.paint(arc(17, 8, 5, STROKE, -40, 90), LIGHT)
    c.paint(segment(17, 13, 10, 13, STROKE), LIGHT)
    c.paint(arc(7, 8, 5, STROKE, 140, 270), LIGHT)
    c.paint(arrowhead(18, 3, 1), AMBER)
    c.paint(arrowhead(6, 13, -1), AMBER)


def all_cycle(c):
    loop(c)


def single_cycle(c):
    loop(c)
    c.paint(polyline([(10.6, 6.6), (12.4, 5.4), (12.4, 10.6)], 1.4), AMBER)


def in_order(c):
    for y in (3.5, 8, 12.5):
        c.paint(segment(2, y, 9, y, STROKE), LIGHT)
    c.paint(segment(12, 8, 19, 8, STROKE), LIGHT)
    c.paint(arrowhead(22.5, 8, 1), AMBER)


def shuffle(c):
    c.paint(polyline([(2, 4), (7, 4), (14, 12), (18, 12)], STROKE), LIGHT)
    c.paint(polyline([(2, 12), (7, 12), (14, 4), (18, 4)], STROKE), LIGHT)
    c.paint(arrowhead(22, 4, 1), AMBER)
    c.paint(arrowhead(22, 12, 1), AMBER)


def play_one(c):
    c.paint(polyline([(3.2, 5.4), (5.6, 3.4), (5.6, 12.6)], STROKE), AMBER)
    c.paint(segment(10, 8, 15.5, 8, STROKE), LIGHT)
    c.paint(arrowhead(19, 8, 1), LIGHT)
    c.paint(segment(21.5, 3.5, 21.5, 12.5, STROKE), LIGHT)


def list_bottom():
    """tunova_set's menu over the wallpaper: a title band (rows 0..26) and
    list rows of 27 pixels, parted by faint rules."""
    c = Canvas(480, 272)
    c.paint(rounded_box(-8, -8, 488, 280, 0), NIGHT, 0.38)
    c.paint(rounded_box(-8, -8, 488, 27, 0), vertical(NIGHT + (0.55,), NIGHT + (0.35,), 0, 27))
    c.paint(segment(0, 26.5, 480, 26.5, 1.0), horizontal(AMBER + (0.9,), AMBER + (0.0,), 0, 480))
    for row in range(2, 10):
        c.paint(segment(8, 27 * row - 0.5, 472, 27 * row - 0.5, 1.0), LIGHT, 0.08)
    return c


def focus_bar(width, height, inset, mark_x, mark_inset):
    """The highlight of a list row: a light bar from x `inset` to `width` -
    `inset` over rows 1 to `height` - 1, and the amber mark at its left."""
    c = Canvas(width, height)
    c.paint(rounded_box(inset, 1, width - inset, height - 1, 5), vertical(LIGHT + (0.30,), LIGHT + (0.18,), 1, height - 1))
    c.paint(rounded_box(mark_x, mark_inset, mark_x + 2.5, height - mark_inset, 1.2), AMBER)
    return c


def rev():
    """The highlight of a list row, 480 x 27."""
    return focus_bar(480, 27, 2, 0, 4)


PICTURES = {
    "zhuangshi.png": zhuangshi,
    "AudioSpeaker.png": speaker,
    "bottommp3.png": bottommp3,
    "circle.png": circle_knob,
    "play.png": play,
    "pause.png": pause,
    "stop.png": stop,
    "pdp.png": pdp,
    "pdu.png": pdu,
    "charge_b.png": charge_b,
    "batzero_b.png": batzero_b,
    "batfull_b.png": batfull_b,
    "AudioAllCycle.png": lambda: mode_icon(all_cycle),
    "shunxu.png": lambda: mode_icon(in_order),
    "AudioRadomPly.png": lambda: mode_icon(shuffle),
    "AudioSingleCycle.png": lambda: mode_icon(single_cycle),
    "danqu.png": lambda: mode_icon(play_one),
    "list_bottom.png": list_bottom,
    "rev.png": rev,
}


def main():
    draw_named("draw_artwork.py", RES, PICTURES)


if __name__ == "__main__":
    main()
