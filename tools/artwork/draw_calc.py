#!/usr/bin/env python3
"""Draws the calculator's keypad picture and its display font.

    draw_calc.py OUTPUT_DIR MONO_FONT LABEL_FONT

Both land in OUTPUT_DIR/usr/local/apps/calc/ as 24-bit BMP files:
- font10x16.bmp: 16 x 16 cells of 10 x 16 pixels, the glyph of character
  code c in column c & 15, row c >> 4; black ink on white, which the program
  makes transparent. Printable ASCII only; the other cells stay white.
- calc.bmp: the 200 x 240 keypad, drawn centred at the top of the 320 x 240
  screen (60 pixels in). Its 6 x 5 keys are 30 x 27 cells from (70, 100) of
  the screen, so that the pointer the program warps to (85 + 30 column,
  113 + 27 row) lies in the middle of the key; the "+" key fills both of the
  lowest rows of column 4. The display window takes texts of up to 13
  characters ending at x = 220 on row 40, and the memory mark at (95, 32).

The glyphs and the labels are rasterised from TrueType fonts by ImageMagick;
the shapes are drawn with paint.py in the suite's style (night-blue body,
light ink, amber accent).
"""
import os
import subprocess
import sys

from paint import Canvas, mask_colour, rounded_box, save_bmp, segment, vertical

OUT = "usr/local/apps/calc"
LIGHT = (242, 245, 250)
AMBER = (255, 178, 84)
AMBER_DEEP = (246, 132, 62)
NIGHT = (10, 14, 34)

GLYPH_W, GLYPH_H = 10, 16
GLYPH_POINTS, GLYPH_BASELINE = 15, 13

PICTURE_W, PICTURE_H = 200, 240
PICTURE_X = (320 - PICTURE_W) // 2
KEY_W, KEY_H = 30, 27
KEYS_X, KEYS_Y = 70 - PICTURE_X, 100

# Label on the picture for each key of the grid, row by row; None marks the
# lower half of the tall "+" key.
LABELS = [
    ["HMS", "M+", "M-", "MR", "MC", "GT"],
    ["AC", "7", "8", "9", "%", "\u221a"],
    ["\u00b1", "4", "5", "6", "\u00d7", "\u00f7"],
    [">", "1", "2", "3", "+", "\u2212"],
    ["C", "0", "00", ".", None, "="],
]


def annotate_text(text):
    """ImageMagick's -annotate reads % and \\ as escapes and a leading @ as a file."""
    text = text.replace("\\", "\\\\").replace("%", "%%")
    return "\\" + text if text.startswith("@") else text


def raster(width, height, font, points, args):
    """An 8-bit coverage mask (white = ink) from ImageMagick drawing `args`."""
    cmd = ["convert", "-size", "%dx%d" % (width, height), "xc:black", "-font", font,
           "-pointsize", str(points), "-fill", "white"] + args + ["-depth", "8", "gray:-"]
    data = subprocess.run(cmd, check=True, stdout=subprocess.PIPE).stdout
    if len(data) != width * height:
        sys.exit("draw_calc.py: ImageMagick gave %d bytes for %dx%d" % (len(data), width, height))
    return data


def font_picture(mono_font, path):
    args = ["+antialias"]
    for code in range(33, 127):
        x = (code & 15) * GLYPH_W
        y = (code >> 4) * GLYPH_H + GLYPH_BASELINE
        args += ["-annotate", "+%d+%d" % (x, y), annotate_text(chr(code))]
    mask = raster(16 * GLYPH_W, 16 * GLYPH_H, mono_font, GLYPH_POINTS, args)
    c = Canvas(16 * GLYPH_W, 16 * GLYPH_H)
    c.px = [[0.0, 0.0, 0.0, 1.0] if m >= 128 else [255.0, 255.0, 255.0, 1.0] for m in mask]
    save_bmp(c, path, (255, 255, 255))


def label(c, font, text, points, box, colour):
    x0, y0, x1, y1 = box
    w, h = int(x1 - x0), int(y1 - y0)
    mask = raster(w, h, font, points, ["-gravity", "center", "-annotate", "+0+0", annotate_text(text)])
    c.paint(rounded_box(x0, y0, x1, y1, 0), mask_colour(mask, w, x0, y0, colour))


def key_style(text, row):
    """Face top, face bottom, label colour and label size of a key."""
    if text == "=":
        return AMBER + (1.0,), AMBER_DEEP + (1.0,), NIGHT, 14
    if row == 0:
        return (40, 50, 88, 1.0), (28, 36, 68, 1.0), LIGHT, 9
    if text in ("AC", "C"):
        return (58, 48, 70, 1.0), (44, 34, 56, 1.0), AMBER, 11
    if text.isdigit() or text == ".":
        return (74, 88, 132, 1.0), (56, 68, 108, 1.0), LIGHT, 13
    return (48, 60, 100, 1.0), (36, 46, 82, 1.0), AMBER, 14


def keypad(label_font, path):
    c = Canvas(PICTURE_W, PICTURE_H)
    body = rounded_box(1, 1, PICTURE_W - 1, PICTURE_H - 1, 14)
    c.paint(body, vertical((26, 34, 70, 1.0), NIGHT + (1.0,), 0, PICTURE_H))
    c.paint(segment(16, 2.5, PICTURE_W - 16, 2.5, 1.0), LIGHT, 0.18)
    # The maker's mark and a solar strip above the display.
    label(c, label_font, "VX31", 9, (12, 6, 52, 18), LIGHT)
    c.paint(rounded_box(124, 7, 188, 17, 2), (18, 20, 30))
    for i in range(4):
        c.paint(rounded_box(126 + 15.5 * i, 8.5, 139.5 + 15.5 * i, 15.5, 1), (58, 46, 40))
    # The display window: a bezel and a pale liquid-crystal panel.
    c.paint(rounded_box(20, 21, 180, 68, 7), (6, 8, 18))
    c.paint(rounded_box(23, 24, 177, 65, 5), vertical((196, 212, 186, 1.0), (216, 228, 204, 1.0), 24, 40))
    c.paint(segment(28, 62.5, 172, 62.5, 1.0), NIGHT, 0.10)
    # A fine amber rule over the keys.
    c.paint(segment(12, 86.5, PICTURE_W - 12, 86.5, 1.0), AMBER, 0.45)
    for row, names in enumerate(LABELS):
        for col, text in enumerate(names):
            if text is None:
                continue
            x0, y0 = KEYS_X + KEY_W * col, KEYS_Y + KEY_H * row
            y1 = y0 + KEY_H * (2 if text == "+" else 1)
            top, bottom, ink, points = key_style(text, row)
            c.paint(rounded_box(x0 + 2, y0 + 3.5, x0 + KEY_W - 2, y1 - 0.5, 4), NIGHT, 0.55)
            c.paint(rounded_box(x0 + 2, y0 + 2, x0 + KEY_W - 2, y1 - 2, 4), vertical(top, bottom, y0, y1))
            c.paint(segment(x0 + 6, y0 + 3, x0 + KEY_W - 6, y0 + 3, 1.0), LIGHT, 0.20)
            label(c, label_font, text, points, (x0 + 2, y0 + 2, x0 + KEY_W - 2, y1 - 2), ink)
    save_bmp(c, path, NIGHT)


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: draw_calc.py OUTPUT_DIR MONO_FONT LABEL_FONT")
    out = os.path.join(sys.argv[1], OUT)
    os.makedirs(out, exist_ok=True)
    font_picture(sys.argv[2], os.path.join(out, "font10x16.bmp"))
    keypad(sys.argv[3], os.path.join(out, "calc.bmp"))


if __name__ == "__main__":
    main()
