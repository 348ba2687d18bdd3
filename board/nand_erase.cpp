// The board's flash_erase (nand_erase.h): a program of the kernel controls,
// as the device's own tool is.
#include "nand_erase.h"
#include "kernel_controls.h"
#include "kernel_records.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <string>

int board_nand_erase(unsigned unit, NandEraseResult *result)
{
    *result = NandEraseResult{};
    const std::string path = "/dev/mtd" + std::to_string(unit);
    int fd = kc_open(path.c_str(), O_RDWR);
    if (fd < 0)
        return -1;
    mtd_info_user m;
    int r = kc_ioctl(fd, MEMGETINFO, &m);
    // Block by block, as the device's flash_erase goes: a bad block keeps
    // its mark and its content.
    for (uint64_t at = 0; r == 0 && at < m.size; at += m.erasesize) {
        loff_mtd_t probe = at;
        int bad = kc_ioctl(fd, MEMGETBADBLOCK, &probe);
        if (bad < 0) {
            r = -1;
        } else if (bad == 1) {
            ++result->skipped;
        } else {
            erase_info_user e = {at, m.erasesize};
            r = kc_ioctl(fd, MEMERASE, &e);
            if (r == 0)
                ++result->erased;
        }
    }
    int error = errno;
    kc_close(fd);
    errno = error;
    return r == 0 ? 0 : -1;
}
