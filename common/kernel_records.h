// The records that the device's kernel exchanges through ioctl, in its exact
// byte layouts (little-endian). The suite takes them from here, never from
// the kernel's headers: the board on the host answers the requests of
// kernel_controls.h with these same records.
//
// Every record but mtd_page_buf has the device's size on the host as well:
// where the kernel has an unsigned long that the suite never dereferences, the
// field is a uint32_t, as the device's kernel sees it. mtd_page_buf carries two
// real pointers that the driver (or the board) follows, so its size is the
// device's only where pointers have 4 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

// MTD: device geometry (MEMGETINFO).
struct mtd_info_user {
    uint8_t type;
    uint32_t flags;
    uint64_t size;       // device size in bytes
    uint32_t erasesize;
    uint32_t writesize;  // page size
    uint32_t oobsize;
    uint32_t ecctype;
    uint32_t eccsize;
};

// MTD: a range to erase (MEMERASE).
struct erase_info_user {
    uint64_t start;
    uint64_t length;
};

// MTD: one page with its out-of-band bytes (MEMWRITEPAGE). The driver
// reports in datlength how many data bytes it wrote.
struct mtd_page_buf {
    uint32_t start;  // byte offset of the page
    uint32_t ooblength;
    uint32_t datlength;
    unsigned char *oobptr;
    unsigned char *datptr;
};

// MTD: the out-of-band layout (MEMGETOOBSEL, MEMSETOOBSEL).
struct nand_oobinfo {
    uint32_t useecc;
    uint32_t eccbytes;
    uint32_t oobfree[16];
    uint32_t eccpos[104];
};

// MTD: the offset of a bad-block query or mark.
typedef uint64_t loff_mtd_t;

// Framebuffer: one colour channel of a pixel.
struct fb_bitfield {
    uint32_t offset;
    uint32_t length;
    uint32_t msb_right;
};

// Framebuffer: the fixed screen information (FBIOGET_FSCREENINFO).
struct fb_fix_screeninfo {
    char id[16];
    uint32_t smem_start;  // physical address of the pixel memory
    uint32_t smem_len;
    uint32_t type;
    uint32_t type_aux;
    uint32_t visual;
    uint16_t xpanstep;
    uint16_t ypanstep;
    uint16_t ywrapstep;
    uint32_t line_length;
    uint32_t mmio_start;  // physical address
    uint32_t mmio_len;
    uint32_t accel;
    uint16_t capabilities;
    uint16_t reserved[2];
};

constexpr uint32_t FB_VISUAL_TRUECOLOR = 2;
constexpr uint32_t FB_VISUAL_DIRECTCOLOR = 4;

// Framebuffer: the variable screen information (FBIOGET_VSCREENINFO).
struct fb_var_screeninfo {
    uint32_t xres;
    uint32_t yres;
    uint32_t xres_virtual;
    uint32_t yres_virtual;
    uint32_t xoffset;
    uint32_t yoffset;
    uint32_t bits_per_pixel;
    uint32_t grayscale;
    fb_bitfield red;
    fb_bitfield green;
    fb_bitfield blue;
    fb_bitfield transp;
    uint32_t nonstd;
    uint32_t activate;
    uint32_t height;  // in mm
    uint32_t width;   // in mm
    uint32_t accel_flags;
    uint32_t pixclock;
    uint32_t left_margin;
    uint32_t right_margin;
    uint32_t upper_margin;
    uint32_t lower_margin;
    uint32_t hsync_len;
    uint32_t vsync_len;
    uint32_t sync;
    uint32_t vmode;
    uint32_t rotate;
    uint32_t colorspace;
    uint32_t reserved[4];
};

static_assert(sizeof(mtd_info_user) == 40 && offsetof(mtd_info_user, flags) == 4 &&
                  offsetof(mtd_info_user, size) == 8 && offsetof(mtd_info_user, erasesize) == 16 &&
                  offsetof(mtd_info_user, eccsize) == 32,
              "mtd_info_user has the kernel's layout");
static_assert(sizeof(erase_info_user) == 16 && offsetof(erase_info_user, length) == 8,
              "erase_info_user has the kernel's layout");
static_assert(offsetof(mtd_page_buf, ooblength) == 4 && offsetof(mtd_page_buf, datlength) == 8,
              "mtd_page_buf has the kernel's layout");
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(mtd_page_buf) == 20 && offsetof(mtd_page_buf, oobptr) == 12 &&
                  offsetof(mtd_page_buf, datptr) == 16,
              "mtd_page_buf has the kernel's layout");
#endif
static_assert(sizeof(nand_oobinfo) == 488 && offsetof(nand_oobinfo, oobfree) == 8 &&
                  offsetof(nand_oobinfo, eccpos) == 72,
              "nand_oobinfo has the kernel's layout");
static_assert(sizeof(loff_mtd_t) == 8, "loff_mtd_t is 64 bits");
static_assert(sizeof(fb_fix_screeninfo) == 68 && offsetof(fb_fix_screeninfo, line_length) == 44 &&
                  offsetof(fb_fix_screeninfo, capabilities) == 60,
              "fb_fix_screeninfo has the kernel's layout");
static_assert(sizeof(fb_var_screeninfo) == 160 && offsetof(fb_var_screeninfo, red) == 32 &&
                  offsetof(fb_var_screeninfo, nonstd) == 80,
              "fb_var_screeninfo has the kernel's layout");
// The card's offsets and the suite's files need 64-bit file offsets
// (the device build defines _FILE_OFFSET_BITS=64).
static_assert(sizeof(off_t) == 8, "off_t is 64 bits");
