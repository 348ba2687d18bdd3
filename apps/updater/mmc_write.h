// The partition writer: copies an image file byte for byte to a fixed
// offset of the raw card device.
#pragma once

#include <cstdint>

constexpr const char *MISC_DEV = "/dev/mmcblk0";
// Images up to this size are read whole; larger ones stream through a
// buffer of this size.
constexpr long MMC_CHUNK = 2097152;

// The image set and the card's layout, in the order of writing.
struct MmcImage {
    const char *path;  // the image file
    int *flag;         // its presence flag: 0 present, -1 missing
    long offset;       // where it starts on the card
};
constexpr int MMC_IMAGE_COUNT = 5;
extern const MmcImage mmc_images[MMC_IMAGE_COUNT];

// The presence flags, set by check_file.
extern int uboot_flag, kernel_flag, root_flag, app_flag, cfg_flag;

// The room of the region that starts at `offset`: up to the next region
// of the layout or the card's end, whichever comes first.
long long mmc_region_room(long long offset, long long card_size);

// Whether the image at `file_path`, of `size` bytes, fits the region at
// `offset` of a card of `card_size` bytes; when it does not, a line on
// standard output says so.
enum MmcFit {
    MMC_FITS,
    MMC_TOO_LARGE,       // larger than its region
    MMC_CARD_TOO_SMALL,  // the region would do, the card ends first
};
MmcFit mmc_check_fit(const char *file_path, long long offset, long long size, long long card_size);

// The card's size in bytes, as its device answers a seek to the end; -1 when
// the card cannot be opened.
long long mmc_card_size();

// Copies the image at `file_path` to `partition_offset` of the card and
// syncs it there. 0 when every byte of it reached the card, -1 when it could
// not be opened, read or held, the card could not be opened, the image is
// larger than its region's room (then nothing is written), or a write or the
// sync failed or fell short. Each failure is reported on standard output.
int write_mmcfs(const char *file_path, int partition_offset);
