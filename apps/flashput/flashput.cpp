#include "flashput.h"

#include "kernel_controls.h"
#include "kernel_records.h"
#include "regular_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

const char *mtd_device = nullptr;
const char *img = nullptr;
int64_t mtdoffset = 0;
int autoplace = 0;
int blockalign = 1;
int markbad = 1;
int writeoob = 0;
int pad = 0;
int quiet = 0;
int forcelegacy = 0;
int forcejffs2 = 0;
int noecc = 0;
int forceyaffs = 0;

namespace {

constexpr size_t MAX_PAGE = 8192;
constexpr size_t MAX_OOB = 256;
constexpr uint32_t MTD_NANDECC_AUTOPLACE = 2;
// Block starts travel as the low 32 bits of the position (mtd_page_buf's
// start): the tool addresses the first 2 GiB of a device only.
constexpr int64_t ADDRESSABLE = int64_t(1) << 31;

unsigned char writebuf[MAX_PAGE];
unsigned char oobreadbuf[MAX_OOB];

const char *const help_lines[] = {
    "  -a, --autoplace\tUse auto oob layout",
    "  -j, --jffs2\t\tforce jffs2 oob layout (legacy support)",
    "  -y, --yaffs\t\tforce yaffs oob layout (legacy support)",
    "  -f, --forcelegacy\tforce legacy support on autoplacement enabled mtd device",
    "  -m, --markbad\t\tmark blocks bad if write fails",
    "  -n, --noecc\t\twrite without ecc",
    "  -o, --oob\t\timage contains oob data",
    "  -s addr, --start=addr set start address (default is 0)",
    "  -p, --pad             pad to page size",
    "  -b, --blockalign=1|2|4 set multiple of eraseblocks to align to",
    "  -q, --quiet\t\tdon't display progress messages",
    "      --help\t\tdisplay this help and exit",
    "      --version\t\toutput version information and exit",
};

// The accepted geometries: OOB bytes per page size.
struct Geometry {
    uint32_t writesize, oobsize;
};
const Geometry accepted[] = {{256, 8}, {512, 16}, {2048, 64}, {4096, 128}, {8192, 256}};

bool accepted_geometry(const mtd_info_user &m)
{
    for (const Geometry &g : accepted)
        if (m.writesize == g.writesize && m.oobsize == g.oobsize)
            return true;
    return false;
}

void reset_settings()
{
    mtd_device = img = nullptr;
    mtdoffset = 0;
    autoplace = 0;
    blockalign = 1;
    markbad = 1;
    writeoob = pad = quiet = 0;
    forcelegacy = forcejffs2 = noecc = forceyaffs = 0;
}

// A refused setting: why on standard error, status 1.
int refuse(const char *format, ...) __attribute__((format(printf, 1, 2)));
int refuse(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    return 1;
}

// The settings that the device's geometry makes unusable, before anything
// on the device changes. 0, or 1 after a message.
int check_placement(const mtd_info_user &m)
{
    uint64_t unit = uint64_t(m.erasesize) * uint64_t(blockalign);
    if (unit > UINT32_MAX || m.size % unit != 0)
        return refuse("Block alignment %d does not divide the device of %llu bytes into whole units\n", blockalign,
                      static_cast<unsigned long long>(m.size));
    if (mtdoffset < 0 || mtdoffset >= ADDRESSABLE)
        return refuse("Start address 0x%llx is outside the first 2 GiB of the device, which is all this tool "
                      "can write\n",
                      static_cast<unsigned long long>(mtdoffset));
    if (mtdoffset % m.writesize != 0)
        return refuse("Start address 0x%llx is not page aligned\n", static_cast<unsigned long long>(mtdoffset));
    return 0;
}


// A read of the image that fell short: with the system's error when the read
// failed, as the end of the file otherwise (the image shrank under the tool).
void input_error(int which, ssize_t got)
{
    if (got < 0)
        fprintf(stderr, "File I/O error %d on input file: %s\n", which, strerror(errno));
    else
        fprintf(stderr, "File I/O error %d on input file: it ended early\n", which);
}

// Whether `pages` pages fit from the write position to the end of what the
// tool can write, in units that hold no bad block (probed without a message;
// the write loop reports the ones it skips). -1 when a query fails.
int pages_fit(int fd, const mtd_info_user &meminfo, uint32_t block_size, int64_t pages)
{
    const int64_t end = std::min<int64_t>(int64_t(meminfo.size), ADDRESSABLE);
    int64_t room = 0;
    for (int64_t unit = mtdoffset - mtdoffset % meminfo.erasesize; unit < end && room < pages;
         unit += meminfo.erasesize) {
        bool good = true;
        for (int64_t offs = unit; offs < unit + meminfo.erasesize; offs += block_size) {
            loff_mtd_t at = loff_mtd_t(offs);
            int bad = kc_ioctl(fd, MEMGETBADBLOCK, &at);
            if (bad < 0) {
                perror("ioctl(MEMGETBADBLOCK)");
                return -1;
            }
            good = good && bad != 1;
        }
        if (good)
            room += (std::min(unit + meminfo.erasesize, end) - std::max(unit, mtdoffset)) / meminfo.writesize;
    }
    return room >= pages ? 1 : 0;
}

// The unit at the write position, probed block by block with MEMGETBADBLOCK
// until one holds no bad block; a unit with one is skipped whole. False when a
// query fails or the device ends first.
bool find_good_unit(int fd, const mtd_info_user &meminfo, uint32_t block_size, int64_t &blockstart)
{
    while (mtdoffset < int64_t(meminfo.size) && blockstart != mtdoffset - mtdoffset % meminfo.erasesize) {
        blockstart = mtdoffset - mtdoffset % meminfo.erasesize;
        if (!quiet)
            printf("Writing data to block 0x%x\n", unsigned(blockstart));
        for (int64_t offs = blockstart; offs < blockstart + meminfo.erasesize; offs += block_size) {
            loff_mtd_t at = loff_mtd_t(offs);
            int bad = kc_ioctl(fd, MEMGETBADBLOCK, &at);
            if (bad < 0) {
                perror("ioctl(MEMGETBADBLOCK)");
                return false;
            }
            if (bad == 1) {
                if (!quiet)
                    fprintf(stderr, "Bad block at 0x%llx, %u block(s) from 0x%x will be skipped\n",
                            static_cast<unsigned long long>(offs), unsigned(blockalign), unsigned(blockstart));
                mtdoffset = blockstart + meminfo.erasesize;
            }
        }
    }
    return mtdoffset < int64_t(meminfo.size);
}

// After a failed page write: the unit's pages written so far go again. A
// page that was programmed before, or a passing fault, fails once: the unit is
// erased and written again in place. A unit that fails again after that clean
// erase is worn: its failing block is marked bad and the pages go into the
// next good unit. False when the image cannot be rewound or the unit not
// erased.
bool recover_failed_write(int fd, int ifd, const mtd_info_user &meminfo, uint32_t block_size, int64_t blockstart,
                          size_t readlen, int64_t &imglen, int64_t &erased_unit)
{
    const uint32_t pagesize = meminfo.writesize;
    int64_t rewind_blocks = (mtdoffset - blockstart) / pagesize;
    int64_t rewind_bytes = rewind_blocks * pagesize + int64_t(readlen);
    if (writeoob)
        rewind_bytes += (rewind_blocks + 1) * meminfo.oobsize;
    if (kc_lseek(ifd, off_t(-rewind_bytes), SEEK_CUR) == off_t(-1)) {
        perror("lseek");
        fprintf(stderr, "Failed to seek backwards to recover from write error\n");
        return false;
    }
    erase_info_user erase = {uint64_t(blockstart), meminfo.erasesize};
    fprintf(stderr, "Erasing failed write from 0x%09llx-0x%09llx\n", static_cast<unsigned long long>(erase.start),
            static_cast<unsigned long long>(erase.start + erase.length - 1));
    if (kc_ioctl(fd, MEMERASE, &erase) != 0) {
        perror("MEMERASE");
        return false;
    }
    if (erased_unit != blockstart) {
        erased_unit = blockstart;
        mtdoffset = blockstart;
    } else {
        if (markbad) {
            loff_mtd_t bad_addr = loff_mtd_t(mtdoffset - mtdoffset % block_size);
            fprintf(stderr, "Marking block at %09llx bad\n", static_cast<unsigned long long>(bad_addr));
            if (kc_ioctl(fd, MEMSETBADBLOCK, &bad_addr) != 0)
                perror("MEMSETBADBLOCK");
        }
        mtdoffset = blockstart + meminfo.erasesize;
    }
    // With OOB bytes in the image, those of the rewound pages are still to
    // write as well.
    imglen += rewind_blocks * (int64_t(pagesize) + (writeoob ? meminfo.oobsize : 0));
    return true;
}

// Writes the image page by page from the write position; `imglen` is what is
// still to write when it stops.
void write_pages(int fd, int ifd, const mtd_info_user &meminfo, uint32_t block_size, mtd_page_buf &oob,
                 int64_t &imglen)
{
    const uint32_t pagesize = meminfo.writesize;
    int64_t blockstart = -1, erased_unit = -1;
    while (imglen > 0 && mtdoffset < int64_t(meminfo.size)) {
        if (mtdoffset >= ADDRESSABLE) {
            fprintf(stderr, "Reached 2 GiB into the device, which is all this tool can write\n");
            return;
        }
        if (!find_good_unit(fd, meminfo, block_size, blockstart))
            return;

        size_t readlen = pagesize;
        if (pad && imglen < int64_t(readlen)) {
            readlen = size_t(imglen);
            memset(writebuf + readlen, 0xFF, pagesize - readlen);
        }
        ssize_t got = read_up_to(ifd, writebuf, readlen);
        if (got != ssize_t(readlen)) {
            if (got != 0)
                input_error(1, got);
            return;
        }
        if (writeoob) {
            got = read_up_to(ifd, oobreadbuf, meminfo.oobsize);
            if (got != ssize_t(meminfo.oobsize)) {
                input_error(2, got);
                return;
            }
        }

        oob.start = uint32_t(mtdoffset);
        // A failure is taken from the call's result as well as the length
        // written, whichever the driver reports it by.
        oob.datlength = pagesize;
        int written = kc_ioctl(fd, MEMWRITEPAGE, &oob);
        if (written == 0 && oob.datlength == pagesize) {
            mtdoffset += oob.datlength;
            imglen -= int64_t(readlen) + (writeoob ? meminfo.oobsize : 0);
            continue;
        }
        if (written != 0)
            perror("ioctl(MEMWRITEPAGE)");
        else
            fprintf(stderr, "ioctl(MEMWRITEPAGE): %u of %u bytes written\n", oob.datlength, pagesize);
        if (!recover_failed_write(fd, ifd, meminfo, block_size, blockstart, readlen, imglen, erased_unit))
            return;
    }
}

}  // namespace

void display_help(FILE *out)
{
    fputs("Usage: flashput [OPTION] MTD_DEVICE INPUTFILE\nWrites to the specified MTD device.\n\n", out);
    for (const char *line : help_lines)
        fprintf(out, "%s\n", line);
}

void display_version()
{
    fputs("flashput $Revision: 1.1.1.1 $\n"
          "\n"
          "This program comes with NO WARRANTY, to the extent permitted by law.\n"
          "You may redistribute copies of it under the terms of the GNU General\n"
          "Public License.\n",
          stdout);
}

OptionsResult process_options(int argc, char *argv[])
{
    static const struct option long_options[] = {
        {"help", no_argument, nullptr, 0},        {"version", no_argument, nullptr, 0},
        {"autoplace", no_argument, nullptr, 'a'}, {"blockalign", required_argument, nullptr, 'b'},
        {"forcelegacy", no_argument, nullptr, 'f'}, {"jffs2", no_argument, nullptr, 'j'},
        {"markbad", no_argument, nullptr, 'm'},   {"noecc", no_argument, nullptr, 'n'},
        {"oob", no_argument, nullptr, 'o'},       {"pad", no_argument, nullptr, 'p'},
        {"quiet", no_argument, nullptr, 'q'},     {"start", required_argument, nullptr, 's'},
        {"yaffs", no_argument, nullptr, 'y'},     {nullptr, 0, nullptr, 0},
    };
    reset_settings();
    optind = 0;  // a fresh scan on every call
    bool unknown = false;
    for (;;) {
        int index = 0;
        int c = getopt_long(argc, argv, "ab:fjmnopqs:y", long_options, &index);
        if (c == -1)
            break;
        switch (c) {
        case 0:
            return index == 0 ? OPTIONS_HELP : OPTIONS_VERSION;
        case 'a': autoplace = 1; break;
        case 'b': blockalign = atoi(optarg); break;
        case 'f': forcelegacy = 1; break;
        case 'j': forcejffs2 = 1; break;
        case 'm': markbad = 1; break;
        case 'n': noecc = 1; break;
        case 'o': writeoob = 1; break;
        case 'p': pad = 1; break;
        case 'q': quiet = 1; break;
        case 's': mtdoffset = strtoll(optarg, nullptr, 0); break;
        case 'y': forceyaffs = 1; break;
        default: unknown = true; break;
        }
    }
    if (unknown || argc - optind != 2)
        return OPTIONS_USAGE;
    mtd_device = argv[optind];
    img = argv[optind + 1];
    return OPTIONS_WRITE;
}

int flashput_main(int argc, char *argv[])
{
    switch (process_options(argc, argv)) {
    case OPTIONS_HELP:
        display_help(stdout);
        return 0;
    case OPTIONS_VERSION:
        display_version();
        return 0;
    case OPTIONS_USAGE:
        display_help(stderr);
        return 1;
    case OPTIONS_WRITE:
        break;
    }

    if (pad && writeoob) {
        fprintf(stderr, "Can't pad when oob data is present.\n");
        return 1;
    }
    if (blockalign <= 0)
        return refuse("Block alignment must be a positive number of erase blocks, not %d\n", blockalign);

    // The image first: a FIFO, a device or a folder is refused before the
    // flash is opened for writing (reading one would wait for ever or bring
    // nothing).
    int ifd = open_regular_file(img, O_RDONLY);
    if (ifd < 0) {
        if (errno == EINVAL)
            fprintf(stderr, "open input file: %s is not a regular file\n", img);
        else
            perror("open input file");
        return 1;
    }
    struct stat image_stat;
    int64_t imglen = fstat(ifd, &image_stat) == 0 ? int64_t(image_stat.st_size) : 0;

    int fd = kc_open(mtd_device, O_RDWR);
    if (fd < 0) {
        perror("open flash");
        kc_close(ifd);
        return 1;
    }
    mtd_info_user meminfo;
    if (kc_ioctl(fd, MEMGETINFO, &meminfo) != 0) {
        perror("MEMGETINFO");
        kc_close(fd);
        kc_close(ifd);
        return 1;
    }
    if (!accepted_geometry(meminfo)) {
        fprintf(stderr, "Unknown flash (not normal NAND)\n");
        kc_close(fd);
        kc_close(ifd);
        return 1;
    }
    if (check_placement(meminfo) != 0) {
        kc_close(fd);
        kc_close(ifd);
        return 1;
    }
    // From here on the erase size is that of one alignment unit.
    const uint32_t block_size = meminfo.erasesize;
    meminfo.erasesize *= uint32_t(blockalign);
    const uint32_t pagesize = meminfo.writesize;

    nand_oobinfo old_oobinfo = {};
    nand_oobinfo autoplace_oobinfo = {};
    autoplace_oobinfo.useecc = MTD_NANDECC_AUTOPLACE;
    autoplace_oobinfo.eccbytes = 36;
    bool oobinfochanged = false;
    if (autoplace) {
        if (kc_ioctl(fd, MEMGETOOBSEL, &old_oobinfo) != 0) {
            perror("MEMGETOOBSEL");
            kc_close(fd);
            kc_close(ifd);
            return 1;
        }
        if (old_oobinfo.useecc != MTD_NANDECC_AUTOPLACE) {
            if (kc_ioctl(fd, MEMSETOOBSEL, &autoplace_oobinfo) != 0) {
                perror("MEMSETOOBSEL");
                kc_close(fd);
                kc_close(ifd);
                return 1;
            }
            oobinfochanged = true;
        }
    }

    memset(oobreadbuf, 0xFF, sizeof oobreadbuf);
    int eccbytes = int(autoplace ? old_oobinfo.eccbytes : autoplace_oobinfo.eccbytes);
    // A small OOB area leaves no free bytes beside the ECC bytes: none are
    // handed over rather than a length that wraps around.
    int free_oob = int(meminfo.oobsize) - eccbytes;
    mtd_page_buf oob = {};
    oob.ooblength = uint32_t(free_oob > 0 ? free_oob : 0);
    oob.oobptr = oobreadbuf;
    oob.datptr = writebuf;
    printf("oobsize=%d eccbytes=%d\n", int(meminfo.oobsize), eccbytes);
    fflush(stdout);

    const int64_t pagelen = int64_t(pagesize) + (writeoob ? meminfo.oobsize : 0);
    // A padded last page takes a whole page of the flash.
    const int64_t pages = pad ? (imglen + pagelen - 1) / pagelen : imglen / pagelen;
    int fits = 0;
    if (!pad && imglen % pagelen != 0) {
        fprintf(stderr, "Input file is not page aligned\n");
    } else if ((fits = pages_fit(fd, meminfo, block_size, pages)) == 0) {
        fprintf(stderr, "Image %lld bytes, NAND page %lld bytes, OOB area %u bytes, device size %lld bytes\n",
                static_cast<long long>(imglen), static_cast<long long>(pagelen), meminfo.oobsize,
                static_cast<long long>(meminfo.size));
        fprintf(stderr, "Input file does not fit into device\n");
    } else if (fits == 1) {
        write_pages(fd, ifd, meminfo, block_size, oob, imglen);
    }
    kc_close(ifd);

    if (oobinfochanged && kc_ioctl(fd, MEMSETOOBSEL, &old_oobinfo) != 0) {
        perror("MEMSETOOBSEL");
        kc_close(fd);
        return 1;
    }
    kc_close(fd);
    if (imglen > 0)
        fprintf(stderr, "Data was only partially written due to error\n");
    fflush(stdout);
    return imglen > 0 ? 1 : 0;
}
