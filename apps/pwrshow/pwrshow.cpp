#include "pwrshow.h"

#include "display_power.h"
#include "kernel_controls.h"
#include "kernel_records.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

int pwrshow_run(unsigned pause_seconds)
{
    int fb = kc_open("/dev/fb0", O_RDWR);
    if (fb < 0)
        return 1;
    fb_fix_screeninfo finfo;
    fb_var_screeninfo vinfo;
    if (kc_ioctl(fb, FBIOGET_FSCREENINFO, &finfo) < 0 || kc_ioctl(fb, FBIOGET_VSCREENINFO, &vinfo) < 0) {
        kc_close(fb);
        return 1;
    }
    size_t screensize = size_t(vinfo.xres) * vinfo.yres * vinfo.bits_per_pixel / 8;
    void *fb_mem = kc_mmap(nullptr, screensize, PROT_READ | PROT_WRITE, MAP_SHARED, fb, 0);
    if (fb_mem == MAP_FAILED) {
        kc_close(fb);
        return 1;
    }
    // Copied as it stands: another screen shows the bytes distorted or in part.
    memcpy(fb_mem, vx31_bootpic1, std::min(screensize, sizeof vx31_bootpic1));
    set_vx31_lcd_flush(1);
    sleep(pause_seconds);
    // The picture stays on the screen after the end.
    kc_munmap(fb_mem, screensize);
    kc_close(fb);
    return 0;
}
