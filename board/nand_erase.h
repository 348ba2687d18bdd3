// The board's flash_erase, on the kernel controls (board/nand-erase, tests).
#pragma once

// Erases the board's NAND partition /dev/mtd<unit> whole, as the device's
// flash_erase does: every good block reads 0xFF again (data and OOB) and takes
// a program on each page; bad blocks are skipped and keep their mark. 0, or -1
// with errno when the partition cannot be opened or a request fails (what was
// erased before stays erased); *result counts the blocks either way.
struct NandEraseResult {
    unsigned erased = 0, skipped = 0;
};
int board_nand_erase(unsigned unit, NandEraseResult *result);
