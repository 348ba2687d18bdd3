// Backlight and idle dimming, the LCD flush switch, TV-out detection and the
// processor clock, over the kernel's control files.
#pragma once

#include "kernel_file.h"

// 1 while this program has switched the backlight off.
extern int brightness_dimmed;
// The backlight level that switching on restores (the launcher's "Bright").
extern int sys_level;
// 1 while the picture goes to the TV output.
extern unsigned char tv_flag;
// MHz of the last clock request that set_cpu_freq acted on; 0 at start.
extern int last_cpu_freq;

int brightness_init();

// The backlight switches; the prefixed names are those the programs call.
int backlight_dimmed();
int backlight_close();  // off, unless already off
int backlight_open();   // on again; 1 without writing when it is not off
inline int ap_get_dim_flag() { return backlight_dimmed(); }
inline int fm_get_dim_flag() { return backlight_dimmed(); }
inline int ap_close_bklight() { return backlight_close(); }
inline int fm_close_bklight() { return backlight_close(); }
inline int ap_open_bklight() { return backlight_open(); }
inline int fm_open_bklight() { return backlight_open(); }

// The idle rule of every event loop that shows a screen and waits for keys.
// `now` is SDL_GetTicks().
struct IdleRule {
    int delay_time = 0;          // ms; 0 or less: never dim
    unsigned bklight_time = 0;   // the backlight goes off after this tick

    // When the loop starts waiting for keys.
    void start(unsigned now);
    // On every key-down event. True when the key only woke the backlight and
    // must have no other effect.
    bool on_key_down(unsigned now);
    // On every pass of the loop, with or without an event.
    void on_pass(unsigned now);
    // Until when a loop may wait for its next event: `deadline`, or sooner
    // the tick at which on_pass dims a lit screen.
    unsigned wait_deadline(unsigned deadline) const;
};

// The kernel's LCD flush switch.
constexpr const char *LCD_FLUSH_SWITCH = "/proc/jz/lcd_flush";
// The LCD flush switch as a 32-byte record.
int start_flush_screen();
int stop_flush_screen();
// The LCD flush switch as the single character '0' or '1'; any other
// argument writes nothing.
int set_vx31_lcd_flush(int set);

int get_tvdev_value();
int set_tv_flag(int flag);
int get_tv_flag();  // always 0: the player always draws its LCD layout

int set_cpu_freq(int cpu_freq);  // MHz
