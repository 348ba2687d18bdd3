// The board's flash_erase: nand-erase-tool mtdN erases that NAND partition of
// the board named by VX31_BOARD (board/nand-erase runs it).
#include "nand_erase.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Checks the single argument strictly, hands its number to board_nand_erase and reports the block
// counts, exiting 2 for bad usage, 1 for a failed erase and 0 on success.
int main(int argc, char *argv[])
{
    const char *name = argc == 2 ? argv[1] : "";
    char *end = nullptr;
    unsigned long unit = 0;
    // The digit test is needed because strtoul itself would take a sign or leading blanks, as in
    // "mtd-1".
    bool ok = strncmp(name, "mtd", 3) == 0 && name[3] >= '0' && name[3] <= '9';
    if (ok) {
        // strtoul reports overflow through errno but never clears it.
        errno = 0;
        unit = strtoul(name + 3, &end, 10);
        // Text after the number is refused, so "mtd3ro" does not erase mtd3.
        ok = errno == 0 && *end == '\0' && unit <= 0xFFFF;
    }
    if (!ok) {
        fprintf(stderr, "usage: board/nand-erase mtdN\n");
        return 2;
    }
    NandEraseResult result;
    if (board_nand_erase(unsigned(unit), &result) != 0) {
        fprintf(stderr, "board/nand-erase: /dev/%s: %s (%u blocks erased, %u bad skipped)\n", name, strerror(errno),
                result.erased, result.skipped);
        return 1;
    }
    printf("/dev/%s: %u blocks erased, %u bad skipped\n", name, result.erased, result.skipped);
    return 0;
}
