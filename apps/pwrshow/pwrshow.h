// The power picture: one fixed full-screen picture written straight into the
// framebuffer, the LCD switched on, a pause, and the end. No SDL: the picture
// is compiled in as the 16-bit framebuffer of a 480 x 272 screen holds it.
#pragma once

#include <cstdint>

constexpr int BOOTPIC_WIDTH = 480, BOOTPIC_HEIGHT = 272;

// RGB565 pixels row by row from the top-left corner, generated at build time
// from bootpic.png (tools/rgb565_array.py).
extern const uint16_t vx31_bootpic1[BOOTPIC_WIDTH * BOOTPIC_HEIGHT];

// Copies the picture into /dev/fb0 (as many bytes as the screen holds, never
// more than the picture has), switches the LCD flush on and waits
// `pause_seconds`. 0, or 1 when the framebuffer cannot be opened, asked or
// mapped (then nothing is drawn).
int pwrshow_run(unsigned pause_seconds = 2);
