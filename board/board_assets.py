#!/usr/bin/env python3
"""Draws the board's artwork and sounds and writes the launcher's settings.

    board_assets.py ROOT [LANGUAGE] [--music]
    board_assets.py --sample-music DIR

Everything is generated here, from nothing but the standard library: the
wallpaper (PNG), the key-click sounds (WAV) and the launcher's settings file
with its checksum file, written as the launcher writes them. With --music,
the sample music on the SD card as well: a few short tunes made with sox,
two of them with lyrics timed to their bars. --sample-music writes only the
tunes and their lyrics, into DIR (the build's copy, which make-board copies
onto each board).
"""
import math
import os
import shlex
import shutil
import struct
import subprocess
import sys
import wave
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from png_file import write_png  # noqa: E402

THEMES = {"zh": "zova", "en": "zova_en", "ja": "zova_jap", "es": "zova_spain", "ru": "zova_rus"}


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


MUSIC_DIR = "/mnt/sd/music"
BAR = 4.0  # seconds; every tune moves in bars of this length, its lyrics too

# Chords: the bass note and the tones the tunes pick from.
CHORDS = {
    "C": ("C2", ["C4", "E4", "G4", "C5", "E5"]),
    "G": ("G1", ["B3", "D4", "G4", "B4", "D5"]),
    "Am": ("A1", ["A3", "C4", "E4", "A4", "C5"]),
    "F": ("F1", ["A3", "C4", "F4", "A4", "C5"]),
    "Em": ("E2", ["G3", "B3", "E4", "G4", "B4"]),
    "D": ("D2", ["D4", "F#4", "A4", "D5", "F#5"]),
    "Bm": ("B1", ["B3", "D4", "F#4", "B4", "D5"]),
}

# Rhythms within one bar: (index into the chord's tones, length in seconds).
EIGHTHS = [(0, .5), (2, .5), (1, .5), (2, .5), (3, .5), (2, .5), (1, .5), (2, .5)]
EIGHTHS_UP = [(1, .5), (2, .5), (3, .5), (4, .5), (3, .5), (2, .5), (3, .5), (1, .5)]
SLOW = [(2, 1.0), (3, .5), (2, .5), (1, 1.0), (0, 1.0)]
SLOW_HIGH = [(3, 1.0), (4, .5), (3, .5), (2, 1.5), (1, .5)]
BELLS = [(2, 1.0), (4, 1.0), (3, 1.5), (1, .5)]
RUN = [(0, .25), (1, .25), (2, .25), (3, .25), (4, .5), (3, .5), (2, .5), (1, .5), (2, 1.0)]

MORNING_WALK_LRC = [
    "[ti:Morning Walk · 晨步]",
    "[ar:VX31 samples]",
    "[00:00.50]Morning Walk · 晨步",
    "[00:04.00]Out the door before the town is awake",
    "[00:08.00]Dew on the grass and a cool café breeze",
    "[00:12.00]Left at the bakery, right at the lake",
    "[00:16.00]Humming a tune that I made up with ease",
    "[00:20.00]Every step is a note",
    "[00:24.00]Every street is a song",
    "[00:28.00]The sun climbs the roofs as I wander along",
    "[00:32.00]Morning, good morning",
    "[00:36.00]· · ·",
]

MOONLIGHT_LRC = [
    "[ti:月光]",
    "[00:00.50]月光",
    "[00:04.00]月光轻轻洒在小河上",
    "[00:08.00]晚风吹过安静的村庄",
    "[00:12.00]远方的人啊你在何方",
    "[00:16.00]一盏小灯照亮我的窗",
    "[00:20.00]夜色温柔像一首老歌，慢慢唱给山那边的你听",
    "[00:24.00]星星眨着眼睛不说话",
    "[00:28.00]我把思念折成纸船",
    "[00:32.00]顺着河水漂向远方",
    "[00:36.00]月亮弯弯照着回家的路",
    "[00:40.00]等到天亮你就会回来",
    "[00:44.00]月光轻轻洒在小河上",
    "[00:48.00]照着我也照着你的脸庞，一直到天明",
    "[00:52.00]……",
]

# name, chords (one a bar), rhythms (taking turns, one a bar), voice, lyrics
# as (encoding, line end, lines) or None.
TUNES = [
    ("Morning Walk.ogg", ["C", "G", "Am", "F"] * 2 + ["C", "G"], [EIGHTHS, EIGHTHS_UP], "pluck",
     ("utf-8", "\n", MORNING_WALK_LRC)),
    ("月光.ogg", ["Am", "F", "C", "G"] * 3 + ["Am", "Am"], [SLOW, SLOW_HIGH], "pluck",
     ("gb18030", "\r\n", MOONLIGHT_LRC)),
    ("Evening Bells.ogg", ["F", "C", "Am", "G", "F", "C"], [BELLS], "bell", None),
    ("小路.ogg", ["D", "Bm", "G", "D", "Em", "G", "D", "D"], [RUN, EIGHTHS], "pluck", None),
]


def note(voice, pitch, length):
    """sox's effects for one note of the melody."""
    if voice == "bell":
        return ["synth", "%g" % length, "sine", pitch, "fade", "l", "0.005", "%g" % length, "%g" % length]
    return ["synth", "%g" % length, "pluck", pitch]


def chained(notes):
    """A sox command producing the notes one after the other, in sox's own
    format on its standard output."""
    args = ["sox", "-V1", "-R", "-n", "-r", "44100", "-c", "2", "-p"]
    for i, effects in enumerate(notes):
        args += ([":"] if i else []) + effects
    return "|" + " ".join(shlex.quote(a) for a in args)


def write_tune(path, chords, rhythms, voice):
    """The melody over a plucked bass (two notes a bar), with reverb, fading
    out over the last bar's second half; sox's repeatable mode (-R) makes
    every run give the same file."""
    melody, bass = [], []
    for bar, name in enumerate(chords):
        root, tones = CHORDS[name]
        melody += [note(voice, tones[i], length) for i, length in rhythms[bar % len(rhythms)]]
        bass += [["synth", "%g" % (BAR / 2), "pluck", root]] * 2
    seconds = BAR * len(chords)
    subprocess.run(["sox", "-V1", "-R", "-m", "-v", "0.55", chained(melody), "-v", "0.4", chained(bass),
                    "-C", "2", path, "reverb", "35", "fade", "0", "%g" % seconds, "2"], check=True)


def write_sample_music(folder):
    """The tunes in a folder; a tune with lyrics gets its .lrc beside it
    (one in UTF-8 with Unix line ends, one in GB18030 with DOS line ends)."""
    os.makedirs(folder, exist_ok=True)
    for name, chords, rhythms, voice, lyrics in TUNES:
        write_tune(os.path.join(folder, name), chords, rhythms, voice)
        if lyrics:
            encoding, end, lines = lyrics
            with open(os.path.join(folder, os.path.splitext(name)[0] + ".lrc"), "wb") as f:
                f.write("".join(line + end for line in lines).encode(encoding))


def write_sample_music_once(folder):
    """The tunes into a fresh folder that appears whole or not at all."""
    folder = folder.rstrip("/")
    part = folder + ".part"
    shutil.rmtree(part, ignore_errors=True)
    write_sample_music(part)
    shutil.rmtree(folder, ignore_errors=True)
    os.rename(part, folder)


def main():
    if sys.argv[1:2] == ["--sample-music"]:
        write_sample_music_once(sys.argv[2])
        return
    args = [a for a in sys.argv[1:] if a != "--music"]
    root = args[0]
    theme = THEMES[args[1] if len(args) > 1 else "en"]
    join = lambda p: os.path.join(root, p.lstrip("/"))

    for d in ("usr/local/dmenu/wallpapers", "usr/local/dmenu/resources/sounds/s2", "usr/etc/dmenu"):
        os.makedirs(join(d), exist_ok=True)
    rows = [bytes(c for x in range(480) for c in wallpaper(x, y)) for y in range(272)]
    write_png(join("/usr/local/dmenu/wallpapers/wallp.png"), 480, 272, rows)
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
    if "--music" in sys.argv:
        write_sample_music(join(MUSIC_DIR))


if __name__ == "__main__":
    main()
