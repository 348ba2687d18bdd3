#!/usr/bin/env python3
"""Draws a painter's pictures once per state of its sources, for every build.

    draw_once.py ENTRY OUTPUT_DIR PAINTER [ARGS...]

ENTRY is a folder of the shared picture store named by a hash of the
painter's sources and arguments (cmake/vx31.cmake computes it). When it is
missing, PAINTER runs as `PAINTER TEMP_DIR ARGS...` into a fresh folder
beside it, which then takes ENTRY's name in one rename, so that builds
drawing side by side never see half a set. The entry's files are then
copied into OUTPUT_DIR, which the build owns; the store is never emptied by
the build (a folder of it per state of the sources, a few hundred kB each).
"""
import os
import shutil
import subprocess
import sys
import tempfile


def draw(entry, painter, args):
    parent = os.path.dirname(entry)
    os.makedirs(parent, exist_ok=True)
    temp = tempfile.mkdtemp(prefix=os.path.basename(entry) + ".", dir=parent)
    try:
        subprocess.run([sys.executable, painter, temp] + args, check=True)
        os.rename(temp, entry)
    except OSError:
        # Another build drew the same entry meanwhile: keep its copy.
        if not os.path.isdir(entry):
            raise
    finally:
        if os.path.isdir(temp):
            shutil.rmtree(temp)


def copy_into(entry, out):
    for folder, _, files in os.walk(entry):
        target = os.path.join(out, os.path.relpath(folder, entry))
        os.makedirs(target, exist_ok=True)
        for name in files:
            # A fresh copy (not the entry's times), so that the build sees
            # its outputs newer than their sources.
            shutil.copyfile(os.path.join(folder, name), os.path.join(target, name))


def main():
    if len(sys.argv) < 4:
        sys.exit("usage: draw_once.py ENTRY OUTPUT_DIR PAINTER [ARGS...]")
    entry, out, painter, args = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    if not os.path.isdir(entry):
        draw(entry, painter, args)
    copy_into(entry, out)


if __name__ == "__main__":
    main()
