#!/usr/bin/env python3
"""Writes the text converters' code tables.

  gen_code_tables.py --reader DIR --player DIR --src DIR

--reader: the document reader's full set of table files (its "../share/").
--player: the audio player's reduced set (its "table/").
--src:    C++ sources of the tables compiled into libtesli.

Every table comes from Python's own codecs and unicodedata; tools/CODE_TABLES.md
gives the source and the rule of each. A table file is a raw array of
little-endian records. Every record count is asserted, so a different Python
whose codecs disagree fails the build instead of shipping other tables.
"""
import argparse
import os
import struct
import sys
import unicodedata


def decode_one(raw, encoding):
    """The single BMP character that `raw` stands for as a whole, or None."""
    try:
        text = raw.decode(encoding)
    except UnicodeDecodeError:
        return None
    if len(text) != 1 or ord(text) > 0xFFFF:
        return None
    return ord(text)


def double_byte(encoding, exclude=None):
    """(code, unicode) of every two-byte code, lead in the high byte, ascending code."""
    records = []
    for lead in range(0x81, 0xFF):
        for trail in range(0x40, 0x100):
            code = lead << 8 | trail
            if exclude and exclude(code):
                continue
            uni = decode_one(bytes((lead, trail)), encoding)
            if uni is not None:
                records.append((code, uni))
    return records


def single_byte(encoding, first, last):
    return [(b, decode_one(bytes((b,)), encoding)) for b in range(first, last + 1)]


def by_unicode(records):
    return sorted(records, key=lambda r: (r[1], r[0]))


def search_lands_on(records, key):
    """Index where the library's binary search on the Unicode field stops for `key`."""
    low, high = 0, len(records) - 1
    while low <= high:
        mid = (low + high) // 2
        if key < records[mid][1]:
            high = mid - 1
        elif key > records[mid][1]:
            low = mid + 1
        else:
            return mid
    raise AssertionError("U+%04X not in table" % key)


def prefer_encoder(records, encoding):
    """Orders records of equal Unicode so that the search returns the encoder's code.

    Swapping within a run of equal keys moves no other key, so the table stays
    sorted and every other search is unchanged.
    """
    records = list(records)
    runs = {}
    for i, (_, uni) in enumerate(records):
        runs.setdefault(uni, []).append(i)
    for uni, idx in runs.items():
        if len(idx) < 2:
            continue
        wanted = int.from_bytes(chr(uni).encode(encoding), "big")
        hit = search_lands_on(records, uni)
        at = next(i for i in idx if records[i][0] == wanted)
        records[hit], records[at] = records[at], records[hit]
    return records


def big5_tables():
    # cp950 without its private-use block C6A1-C7FC; the strict Big5 that is left.
    to_uni = double_byte("cp950", exclude=lambda c: 0xC6A1 <= c <= 0xC7FC)
    return to_uni, prefer_encoder(by_unicode(to_uni), "cp950")


def gb18030_four_byte():
    # The linear BMP range 81308130-8431A439 without the noncharacters U+FFFE, U+FFFF.
    records = []
    for b1 in range(0x81, 0x85):
        for b2 in range(0x30, 0x3A):
            for b3 in range(0x81, 0xFF):
                for b4 in range(0x30, 0x3A):
                    raw = bytes((b1, b2, b3, b4))
                    uni = decode_one(raw, "gb18030")
                    if uni is not None and uni < 0xFFFE:
                        records.append((int.from_bytes(raw, "big"), uni))
    return records


def cp932_table():
    # Half-width katakana A1-DF as one-byte records, then the two-byte codes
    # outside the user-defined area F040-F9FC.
    return single_byte("cp932", 0xA1, 0xDF) + double_byte(
        "cp932", exclude=lambda c: 0xF040 <= c <= 0xF9FC)


def windows_1258_table():
    # The bytes whose character is not the byte itself; 0x80 (the euro sign,
    # added to the code page later) is left out and stands for itself.
    return [(b, u) for b, u in single_byte("cp1258", 0x81, 0xFF)
            if u is not None and u != b]


def pack(records, count, record_format="<HH"):
    assert len(records) == count, (len(records), count)
    return b"".join(struct.pack(record_format, *r) for r in records)


def pack_dword(records, count):
    return pack([(c, u, 0) for c, u in records], count, "<IHH")


def table_files():
    big5, unicode_big5 = big5_tables()
    gb18030 = double_byte("gb18030")
    gbk = double_byte("gbk")
    full = {
        "big5_unicode_tbl.bin": pack(big5, 13503),
        "unicode_big5_tbl.bin": pack(unicode_big5, 13503),
        "gb18030_unicode_tbl.bin": pack(gb18030, 23940),
        "unicode_gb18030_tbl.bin": pack(by_unicode(gb18030), 23940),
        "gb18030_unicode_tbldword.bin": pack_dword(gb18030_four_byte(), 39418),
        "cp949_unicode_tbl.bin": pack(double_byte("cp949"), 17048),
        "cp932_unicode_tbl.bin": pack(cp932_table(), 7787),
        "iso_8859_2_unicode_tbl.bin": pack(single_byte("iso8859_2", 0xA1, 0xFF), 95),
        "iso_8859_5_unicode_tbl.bin": pack(single_byte("iso8859_5", 0xF0, 0xFF), 16),
        "windows_1258_unicode_tbl.bin": pack(windows_1258_table(), 36),
    }
    # The player's GB18030 encoder covers the GBK codes only.
    assert set(gbk) <= set(gb18030)
    player = {name: full[name] for name in (
        "big5_unicode_tbl.bin", "unicode_big5_tbl.bin", "gb18030_unicode_tbl.bin")}
    player["unicode_gb18030_tbl.bin"] = pack(by_unicode(gbk), 21791)
    return full, player


# Letters that have each presentation form in the library's tables.
def _letters(*spans):
    out = []
    for s in spans:
        out.extend(range(s[0], s[1] + 1) if isinstance(s, tuple) else [s])
    return out


ISOLATED = _letters(
    (0x0621, 0x063A), (0x0641, 0x064A), 0x0671, 0x0677, 0x0679, 0x067A, 0x067B,
    0x067E, 0x067F, 0x0680, 0x0683, 0x0684, 0x0686, 0x0687, 0x0688, 0x068C, 0x068D,
    0x068E, 0x0691, 0x0698, 0x06A4, 0x06A6, 0x06A9, 0x06AD, 0x06AF, 0x06B1, 0x06B3,
    0x06BA, 0x06BB, 0x06BE, 0x06C0, 0x06C1, 0x06C5, 0x06C6, 0x06C7, 0x06C8, 0x06C9,
    0x06CB, 0x06CC, 0x06D0, 0x06D2)
FINAL = [c for c in ISOLATED if c not in (0x0621, 0x0677)]
JOINING = _letters(
    0x0626, 0x0628, (0x062A, 0x062E), (0x0633, 0x063A), (0x0641, 0x0647), 0x064A,
    0x0679, 0x067A, 0x067B, 0x067E, 0x067F, 0x0680, 0x0683, 0x0684, 0x0686, 0x0687,
    0x06A4, 0x06A6, 0x06A9, 0x06AD, 0x06AF, 0x06B1, 0x06B3, 0x06BB, 0x06BE, 0x06C1,
    0x06CC, 0x06D0)


def presentation_forms(tag, letters, count):
    """(letter, form) from the compatibility decompositions "<tag> letter"."""
    forms = {}
    for cp in list(range(0xFB50, 0xFE00)) + list(range(0xFE70, 0xFF00)):
        parts = unicodedata.decomposition(chr(cp)).split()
        if len(parts) == 2 and parts[0] == "<%s>" % tag:
            letter = int(parts[1], 16)
            assert letter not in forms, "two %s forms of U+%04X" % (tag, letter)
            forms[letter] = cp
    records = [(c, forms[c]) for c in sorted(letters)]
    assert len(records) == count, (tag, len(records))
    return records


def cpp_array(name, records, pairs=True):
    shape = "[%d][2]" % len(records) if pairs else "[%d]" % len(records)
    if pairs:
        items = ["{0x%04X, 0x%04X}" % r for r in records]
    else:
        items = ["0x%04X" % r for r in records]
    rows = [", ".join(items[i:i + 6]) for i in range(0, len(items), 6)]
    return ('extern "C" const uint16_t %s%s;\n'
            'extern "C" const uint16_t %s%s = {\n    %s,\n};\n'
            % (name, shape, name, shape, ",\n    ".join(rows)))


def cpp_source(what, *arrays):
    return ("// %s. Generated by tools/gen_code_tables.py; do not edit.\n"
            "#include <cstdint>\n\n%s" % (what, "\n".join(arrays)))


def sources():
    koi8r = single_byte("koi8_r", 0xC0, 0xFF)
    assert sorted(u for _, u in koi8r) == list(range(0x0410, 0x0450))
    windows1251 = [u if u is not None else b for b, u in single_byte("cp1251", 0x80, 0xFF)]
    assert [b for b, u in single_byte("cp1251", 0x80, 0xFF) if u is None] == [0x98]
    files = {
        "code_page_tbls_data.cpp": cpp_source(
            "KOI8-R bytes C0-FF and Windows-1251 bytes 80-FF",
            cpp_array("koi8r_unicode_tbl", koi8r),
            cpp_array("windows1251_unicode_tbl", windows1251, pairs=False)),
    }
    # The Arabic letters' forms: table name, form, letters, record count.
    for table, form, letters, count in (("single", "isolated", ISOLATED, 75), ("end", "final", FINAL, 73),
                                        ("head", "initial", JOINING, 45), ("mid", "medial", JOINING, 45)):
        files["unicode_to_%stbl_data.cpp" % table] = cpp_source(
            "Arabic letter -> %s form" % form,
            cpp_array("unicode_%s_tbl" % table, presentation_forms(form, letters, count)))
    return files


def write_all(directory, files, mode="wb"):
    os.makedirs(directory, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(directory, name), mode) as f:
            f.write(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--reader", required=True)
    parser.add_argument("--player", required=True)
    parser.add_argument("--src", required=True)
    args = parser.parse_args()
    full, player = table_files()
    write_all(args.reader, full)
    write_all(args.player, player)
    write_all(args.src, sources(), "w")
    return 0


if __name__ == "__main__":
    sys.exit(main())
