"""PNG files of 8-bit RGB or RGBA pixels, not interlaced: written by the
artwork painters and the board's scripts, read by the generators that turn
a picture into code. The standard library alone.
"""
import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
RGB, RGBA = 2, 6  # colour types: 3 and 4 bytes a pixel


def png_bytes(width, height, rows, colour=RGB, level=9):
    """The file of `rows` (each row's pixel bytes, top row first), every row
    unfiltered, the pixels deflated at zlib level `level`."""
    raw = b"".join(b"\0" + bytes(row) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, 0)
    return SIGNATURE + _chunk(b"IHDR", header) + _chunk(b"IDAT", zlib.compress(raw, level)) + _chunk(b"IEND", b"")


def write_png(path, width, height, rows, colour=RGB, level=9):
    with open(path, "wb") as f:
        f.write(png_bytes(width, height, rows, colour, level))


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def read_png(path):
    """(width, height, colour, rows) of an 8-bit RGB or RGBA picture, rows as
    bytearrays of 3 or 4 bytes a pixel; ValueError for anything else."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != SIGNATURE:
        raise ValueError("%s is not a PNG file" % path)
    at, idat, header = 8, b"", None
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if not header:
        raise ValueError("%s has no header" % path)
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (RGB, RGBA) or interlace:
        raise ValueError("%s: only 8-bit RGB or RGBA pictures without interlacing are read" % path)
    step = 3 if colour == RGB else 4
    raw = zlib.decompress(idat)
    stride = width * step
    if len(raw) < height * (stride + 1):
        raise ValueError("%s: the pixels end early" % path)
    rows, prior = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b = prior[i]
            c = prior[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
            elif kind != 0:
                raise ValueError("%s: unknown row filter %d" % (path, kind))
        prior = line
        rows.append(line)
    return width, height, colour, rows
