// The framebuffer /dev/fb0. Its geometry is the state file <root>/board/fb0
// ("width=480", "height=272", "bpp=16", "visual=2"; those are the defaults),
// and the node's file is the pixel memory, made exactly the screen's size on
// every open, so that a mapping never runs past it. Every request is logged
// to <root>/board/fb0.log; board/fb-png turns the memory into a PNG.
#include "board_device.h"
#include "kernel_controls.h"
#include "kernel_records.h"

#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

struct Geometry {
    uint32_t width, height, bpp, visual;
    uint32_t line() const { return width * ((bpp + 7) / 8); }
    uint32_t size() const { return line() * height; }
};

Geometry geometry()
{
    auto get = [](const char *key, long fallback, long most) {
        long v = board_state_number("fb0", key, fallback);
        return uint32_t(v > 0 && v <= most ? v : fallback);
    };
    return {get("width", 480, 4096), get("height", 272, 4096), get("bpp", 16, 32), get("visual", FB_VISUAL_TRUECOLOR, 5)};
}

void log_request(const char *line) { board_log("fb0.log", line); }

int fb_open(BoardFile &f)
{
    Geometry g = geometry();
    // The memory keeps what was drawn before, as a real screen does, unless
    // the geometry changed.
    return truncate(f.node.c_str(), off_t(g.size()));
}

// Red, green and blue as the panel's controller packs them: 5-6-5 in 16 bits,
// 8-8-8 from bit 16 down in 24 and 32 bits.
void fill_var(fb_var_screeninfo &v, const Geometry &g)
{
    memset(&v, 0, sizeof v);
    v.xres = v.xres_virtual = g.width;
    v.yres = v.yres_virtual = g.height;
    v.bits_per_pixel = g.bpp;
    if (g.bpp == 16) {
        v.red = {11, 5, 0};
        v.green = {5, 6, 0};
        v.blue = {0, 5, 0};
    } else if (g.bpp >= 24) {
        v.red = {16, 8, 0};
        v.green = {8, 8, 0};
        v.blue = {0, 8, 0};
        if (g.bpp == 32)
            v.transp = {24, 8, 0};
    }
    v.height = 54;  // the 4.3-inch panel, in mm
    v.width = 95;
}

void fill_fix(fb_fix_screeninfo &x, const Geometry &g)
{
    memset(&x, 0, sizeof x);
    strncpy(x.id, "vx31-lcd", sizeof x.id);
    x.smem_len = g.size();
    x.type = 0;  // packed pixels
    x.visual = g.visual;
    x.line_length = g.line();
}

int fb_ioctl(BoardFile &f, unsigned long request, void *arg)
{
    Geometry g = geometry();
    switch (request) {
    case FBIOGET_VSCREENINFO:
        log_request("FBIOGET_VSCREENINFO");
        fill_var(*static_cast<fb_var_screeninfo *>(arg), g);
        return 0;
    case FBIOGET_FSCREENINFO:
        log_request("FBIOGET_FSCREENINFO");
        fill_fix(*static_cast<fb_fix_screeninfo *>(arg), g);
        return 0;
    case FBIO_IPU_CLOSE:
        log_request(("FBIO_IPU_CLOSE " + std::to_string(reinterpret_cast<uintptr_t>(arg))).c_str());
        return 0;
    default:
        return board_unknown_request(f, request);
    }
}

void *fb_mmap(BoardFile &f, void *addr, size_t len, int prot, int flags, off_t offset)
{
    uint64_t size = geometry().size();
    if (offset < 0 || uint64_t(offset) > size || len > size - uint64_t(offset)) {
        errno = EINVAL;
        return MAP_FAILED;
    }
    return mmap(addr, len, prot, flags, f.fd, offset);
}

}  // namespace

extern const BoardDevice board_framebuffer_device;
const BoardDevice board_framebuffer_device = {
    "fb0", "/dev/fb0", fb_open, nullptr, nullptr, nullptr, nullptr, fb_ioctl, fb_mmap, nullptr,
};
