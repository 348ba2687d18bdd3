#!/usr/bin/env python3
"""Draws the board's artwork and sounds and writes the launcher's settings.

    board_assets.py ROOT [LANGUAGE]

Everything is generated here, from nothing but the standard library: the
wallpaper (PNG), the key-click sounds (WAV) and the launcher's settings file
with its checksum file, written as the launcher writes them.
"""
import math
import os
import struct
import sys
import wave
import zlib

THEMES = {"zh": "zova", "en": "zova_en", "ja": "zova_jap", "es": "zova_spain", "ru": "zova_rus"}


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b); an 8-bit RGB PNG."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(rows), 9)))
        f.write(chunk(b"IEND", b""))


def wallpaper(x, y):
    # A dusk gradient with a soft light band across it.
    t = y / 271.0
    band = math.exp(-((y - 150 - 30 * math.sin(x / 60.0)) / 28.0) ** 2)
    r = int(20 + 40 * t + 90 * band)
    g = int(40 + 50 * t + 70 * band)
    b = int(90 + 80 * (1 - t) + 60 * band)
    return (min(r, 255), min(g, 255), min(b, 255))


def write_click(path, freq, ms):
    """A short 16-bit stereo click at 22050 Hz, fading out."""
    rate = 22050
    n = rate * ms // 1000
    frames = bytearray()
    for i in range(n):
        v = int(12000 * math.sin(2 * math.pi * freq * i / rate) * (1 - i / n) ** 2)
        frames.extend(struct.pack("<hh", v, v))
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


def device_crc(data):
    """CRC-32 (reflected, initial value 0, no final inversion), as the device checks it."""
    return zlib.crc32(data, 0xFFFFFFFF) ^ 0xFFFFFFFF


def main():
    root = sys.argv[1]
    theme = THEMES[sys.argv[2] if len(sys.argv) > 2 else "en"]
    join = lambda p: os.path.join(root, p.lstrip("/"))

    for d in ("usr/local/dmenu/wallpapers", "usr/local/dmenu/resources/sounds/s2", "usr/etc/dmenu"):
        os.makedirs(join(d), exist_ok=True)
    write_png(join("/usr/local/dmenu/wallpapers/wallp.png"), 480, 272, wallpaper)
    for name, freq, ms in (("2.wav", 1800, 25), ("3.wav", 1200, 40), ("4.wav", 800, 50)):
        write_click(join("/usr/local/dmenu/resources/sounds/s2/" + name), freq, ms)

    settings = (
        'Theme = "%s"\n'
        'Background = "/usr/local/dmenu/wallpapers/wallp.png"\n'
        'Sound = "/usr/local/dmenu/resources/sounds/s2/"\n'
        "Bright = 60\n"
        "DimmerDelay = 30\n"
        'FontColor = "#FFFFFF"\n'
        "SndVol = 60\n" % theme
    ).encode()
    with open(join("/usr/etc/dmenu/dmenu.ini"), "wb") as f:
        f.write(settings)
    with open(join("/usr/etc/dmenu/crc_tmp.ini"), "wb") as f:
        f.write(struct.pack("<I", device_crc(settings)))


if __name__ == "__main__":
    main()
