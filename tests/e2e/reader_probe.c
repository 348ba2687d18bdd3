/* A stand-in for the document reader: sets the area, loads its tables,
 * detects a book's character set and converts it to UTF-8. */
#include <stdio.h>
#include <string.h>
#include <tesli.h>

int main(int argc, char **argv)
{
    static const unsigned char gb18030[] = {0xD6, 0xD0, 0xCE, 0xC4, ' ', 0x81, 0x30, 0x84, 0x38, 0};
    unsigned char text[sizeof gb18030];
    uint16_t units[16];
    uint8_t utf8[64];
    char charset[8] = "", codepage[8] = "";

    if (argc != 2)
        return 2;
    tavk_set_areacode(AREA_CODE_ENGLISH, AREA_CODE_SC);
    if (convert_init_local() != 1)
        return 3;
    memcpy(text, gb18030, sizeof text);
    gb18030_to_unicode(text, units, 16);
    UnicodeToUtf8(units, utf8);
    if (tavk_get_cur_charset(charset, codepage) != 0)
        return 4;
    printf("\ntext=%s charset=%s/%s detected=%d\n", (const char *)utf8, charset, codepage,
           DetectCharSet(argv[1]));
    convert_uninit();
    return 0;
}
