#include "mmc_write.h"

#include "kernel_controls.h"
#include "regular_file.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

int uboot_flag = -1, kernel_flag = -1, root_flag = -1, app_flag = -1, cfg_flag = -1;

const MmcImage mmc_images[MMC_IMAGE_COUNT] = {
    {"/mnt/memory/mbr-uboot-msc.bin", &uboot_flag, 0},
    {"/mnt/memory/uImage", &kernel_flag, 0x400000},
    {"/mnt/memory/rootfs.ext3", &root_flag, 0xC00000},
    {"/mnt/memory/appfs.ext3", &app_flag, 0x7000000},
    {"/mnt/memory/configfs.ext3", &cfg_flag, 0xAC00000},
};

namespace {

const char *const PERMISSION_COMMAND = "echo 1 > /sys/class/mmc_host/mmc0/device/permission";

MmcFit image_fit(long long offset, long long size, long long card_size)
{
    if (size <= mmc_region_room(offset, card_size))
        return MMC_FITS;
    return size > mmc_region_room(offset, LLONG_MAX) ? MMC_TOO_LARGE : MMC_CARD_TOO_SMALL;
}

// One write of the whole buffer; anything less is a failure.
bool write_whole(int fd, const unsigned char *buf, size_t len)
{
    return kc_write(fd, buf, len) == ssize_t(len);
}

}  // namespace

long long mmc_region_room(long long offset, long long card_size)
{
    long long end = card_size;
    for (const MmcImage &image : mmc_images)
        if (image.offset > offset && image.offset < end)
            end = image.offset;
    return end > offset ? end - offset : 0;
}

MmcFit mmc_check_fit(const char *file_path, long long offset, long long size, long long card_size)
{
    MmcFit fit = image_fit(offset, size, card_size);
    if (fit != MMC_FITS)
        printf("%s is %lld bytes, more than the %lld bytes of its room on the card\n", file_path, size,
               mmc_region_room(offset, card_size));
    return fit;
}

long long mmc_card_size()
{
    int fd = kc_open(MISC_DEV, O_RDONLY);
    if (fd < 0)
        return -1;
    off_t end = kc_lseek(fd, 0, SEEK_END);
    kc_close(fd);
    return end;
}

int write_mmcfs(const char *file_path, int partition_offset)
{
    FILE *fp = fopen_regular_file(file_path, "rb");
    if (!fp) {
        printf("open %s error\n", file_path);
        return -1;
    }
    fseeko(fp, 0, SEEK_END);
    long long size = ftello(fp);
    rewind(fp);
    if (size < 0) {
        printf("read %s error\n", file_path);
        fclose(fp);
        return -1;
    }
    bool whole = size <= MMC_CHUNK;
    unsigned char *buf = static_cast<unsigned char *>(malloc(whole ? size_t(size) + 1 : size_t(MMC_CHUNK)));
    if (!buf) {
        puts("malloc error");
        fclose(fp);
        return -1;
    }
    bool ok = true;
    if (whole && fread(buf, 1, size_t(size), fp) != size_t(size)) {
        printf("read %s error\n", file_path);
        ok = false;
    }
    int fd = ok ? kc_open(MISC_DEV, O_RDWR) : -1;
    if (ok && fd < 0) {
        puts("can not open MISC_DEV!");
        free(buf);
        fclose(fp);
        return -1;
    }
    if (ok) {
        // An image that would run into the next region is not started.
        off_t card_end = kc_lseek(fd, 0, SEEK_END);
        ok = mmc_check_fit(file_path, partition_offset, size, card_end >= 0 ? card_end : LLONG_MAX) == MMC_FITS;
    }
    if (ok) {
        kc_system(PERMISSION_COMMAND);
        if (kc_lseek(fd, partition_offset, SEEK_SET) != off_t(partition_offset)) {
            printf("seek %s error\n", file_path);
            ok = false;
        }
    }
    if (ok && whole) {
        ok = write_whole(fd, buf, size_t(size));
        if (!ok)
            printf("write %s error\n", file_path);
    } else if (ok) {
        // The last read is short, possibly of 0 bytes, and ends the copy
        // after its write.
        size_t got;
        do {
            got = fread(buf, 1, size_t(MMC_CHUNK), fp);
            if (ferror(fp)) {
                printf("read %s error\n", file_path);
                ok = false;
            } else if (!write_whole(fd, buf, got)) {
                printf("write %s error\n", file_path);
                ok = false;
            }
        } while (ok && got == size_t(MMC_CHUNK));
    }
    // What was written reaches the card before the count says so.
    if (fd >= 0 && kc_fsync(fd) != 0 && ok) {
        printf("sync %s error\n", file_path);
        ok = false;
    }
    if (fd >= 0 && kc_close(fd) != 0 && ok) {
        printf("sync %s error\n", file_path);
        ok = false;
    }
    fclose(fp);
    free(buf);
    return ok ? 0 : -1;
}
