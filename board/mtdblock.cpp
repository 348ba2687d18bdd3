// The NAND's block devices /dev/mtdblockN: reads and writes reach the node's
// file; the buffer-cache flush BLKFLSBUF is answered and logged to
// <root>/board/mtdblock.log ("BLKFLSBUF /dev/mtdblock5"). With
// "refuse_flush=1" in <root>/board/mtdblock the flush fails (EIO, logged as
// "BLKFLSBUF /dev/mtdblock5 refused").
#include "board_device.h"
#include "kernel_controls.h"

#include <cerrno>

namespace {

int mtdblock_ioctl(BoardFile &f, unsigned long request, void *)
{
    if (request != BLKFLSBUF)
        return board_unknown_request(f, request);
    if (board_state_number("mtdblock", "refuse_flush", 0) == 1) {
        board_log("mtdblock.log", "BLKFLSBUF " + f.path + " refused");
        errno = EIO;
        return -1;
    }
    board_log("mtdblock.log", "BLKFLSBUF " + f.path);
    return 0;
}

}  // namespace

extern const BoardDevice board_mtdblock_device;
const BoardDevice board_mtdblock_device = {
    "mtdblock", "/dev/mtdblock%u", nullptr, nullptr, nullptr, nullptr, nullptr, mtdblock_ioctl, nullptr, nullptr,
};
