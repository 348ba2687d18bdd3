// Detection on arbitrary file contents, built against each form; the
// library's form in every area (its fallback and its code page follow the
// area), the player form also steps Scanner, and scan_line, through the
// input as the lyrics parser does.
#include "tesli/detect.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#ifdef TESLI_PLAYER_FORM
#include "program.h"
#include "tesli/converts.h"
#else
#include "tesli/areacode.h"
#endif

namespace {
std::string input_path;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    input_path = std::string(FUZZ_WORK_DIR) + "/detect-input." + std::to_string(getpid());
#ifdef TESLI_PLAYER_FORM
    // The input file lies under the board root, so the player form opens it
    // as it stands. tunova_set loads its tables from ./table/; the fuzzer's
    // own relative paths need the working directory back afterwards.
    setenv("VX31_BOARD", FUZZ_WORK_DIR, 1);
    char *cwd = getcwd(nullptr, 0);
    if (!cwd || chdir(PLAYER_TABLE_PARENT) != 0)
        abort();
    program_select(PROGRAM_TUNOVA_SET);
    convert_set_table_dir("./table/");
    convert_init();
    if (chdir(cwd) != 0)
        abort();
    std::free(cwd);
#endif
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
#ifndef TESLI_PLAYER_FORM
    // The first two bytes choose the primary and the secondary area, beyond
    // the last area too; the rest is the file.
    if (size < 2)
        return 0;
    tavk_set_areacode(data[0] % (AREA_CODE_MAX + 2), data[1] % (AREA_CODE_MAX + 2));
    data += 2;
    size -= 2;
    const int cur = get_cur_charset();
    if (cur < CHAR_SET_UNICODE || cur > CHAR_SET_Windows_1258)
        abort();
    // Blocks of exactly the documented sizes, so that a longer name shows.
    char *charset = static_cast<char *>(std::malloc(7));
    char *codepage = static_cast<char *>(std::malloc(5));
    const int named = tavk_get_cur_charset(charset, codepage);
    if ((named != 0 && named != -1) || !std::memchr(charset, 0, 7) || !std::memchr(codepage, 0, 5))
        abort();
    std::free(charset);
    std::free(codepage);
#endif
    FILE *f = std::fopen(input_path.c_str(), "wb");
    if (!f)
        abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    const int set = DetectCharSet(input_path.data());
    std::remove(input_path.c_str());
    if (set < 0 || set > CHAR_SET_Windows_1258)
        abort();

#ifdef TESLI_PLAYER_FORM
    if (size == 0)
        return 0;
    // The first byte picks the set (also the non-sets 0, 6 and 7); the rest
    // is the text, in a buffer of its exact size plus the zero that Scanner's
    // callers keep after it.
    const int type = data[0] % 8;
    const size_t n = size - 1;
    auto *text = static_cast<uint8_t *>(std::malloc(n + 1));
    std::memcpy(text, data + 1, n);
    text[n] = 0;
    for (size_t at = 0; at < n;) {
        int len = -1;
        const int unicode = Scanner(type, text + at, &len);
        if (unicode == 0xFFFF || type < CHAR_SET_UNICODE || type > CHAR_SET_BIG5) {
            ++at;
            continue;
        }
        if (len < 1 || len > 3 || unicode > 0xFFFF)
            abort();
        at += len;
    }
    // scan_line over the same text, line after line as the lyrics parser
    // takes it: inside the bytes, never stuck.
    uint16_t line[255];
    for (size_t at = 0; at < n;) {
        int count = -1;
        size_t used = 0;
        const int stop = scan_line(type, text + at, n - at, line, 255, &count, &used);
        if (count < 0 || count > 255 || used > n - at || stop < SCAN_END || stop > SCAN_FULL)
            abort();
        if (stop == SCAN_FULL)
            break;
        if (used == 0)
            abort();
        at += used;
    }
    std::free(text);
#endif
    return 0;
}
