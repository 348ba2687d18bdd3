/* Guessing the character set of a text file from its first bytes: the sets
 * that both forms of the detection name, the library's ("tesli/detect.h",
 * whose fallback is the set of the device's area) and the audio player's
 * (whose fallback weighs the sample's double-byte pairs). */
#ifndef TESLI_DETECT_CORE_H
#define TESLI_DETECT_CORE_H

/* Character sets; 0 means that nothing could be detected. */
enum {
    CHAR_SET_UNICODE = 1,     /* UTF-16, little-endian */
    CHAR_SET_UNICODE_BE = 2,  /* UTF-16, big-endian */
    CHAR_SET_UTF8 = 3,
    CHAR_SET_GB18030 = 4,
    CHAR_SET_BIG5 = 5,
    CHAR_SET_CP949 = 6,
    CHAR_SET_CP932 = 7,
    CHAR_SET_iso_8859_1 = 8,
    CHAR_SET_iso_8859_2 = 9,
    CHAR_SET_iso_8859_5 = 10,
    CHAR_SET_iso_8859_6 = 11,
    CHAR_SET_iso_8859_7 = 12,
    CHAR_SET_iso_8859_8 = 13,
    CHAR_SET_iso_8859_9 = 14,
    CHAR_SET_iso_8859_11 = 15,
    CHAR_SET_iso_8859_15 = 16,
    CHAR_SET_Windows_1258 = 17,
    CHAR_SET_AUTO = 18        /* a setting: detect the set; never returned */
};

#endif
