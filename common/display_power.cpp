/*
 * Switches the LCD backlight and the LCD flush switch, sets the processor clock and reads the
 * TV-out state, through the kernel's control files. brightness_init loads the level that
 * backlight_open later writes back; while sys_level is still 0, switching on writes 0. IdleRule
 * builds on the two backlight switches: start arms a deadline, on_key_down moves it and wakes a
 * dark screen, on_pass dims once it has passed.
 */
#include "display_power.h"

#include "kernel_controls.h"
#include "kernel_file.h"
#include "program.h"
#include "settings.h"

#include <cstdio>

int brightness_dimmed = 0;
int sys_level = 0;
unsigned char tv_flag = 0;
int last_cpu_freq = 0;

namespace {

const char *const BACKLIGHT = "/proc/jz/lcd_backlight";
const char *const TVOUT = "/proc/jz/tvout";
const char *const CPU_SPEED = "/sys/devices/system/cpu/cpu0/cpufreq/scaling_setspeed";

constexpr int CPU_MHZ_MAX = 432;
constexpr int CPU_MHZ_MIN = 144;


// A last_cpu_freq of 0 matches no request, since set_cpu_freq turns 0 into the maximum before
// comparing, so the next call writes again.
void reset_for_program()
{
    brightness_dimmed = 0;
    sys_level = 0;
    tv_flag = 0;
    last_cpu_freq = 0;
}

const ProgramReset reset{reset_for_program};

}  // namespace

int brightness_init()
{
    brightness_dimmed = 0;
    sys_level = get_sys_bklight();
    int delay_ms = get_sys_bklight_time();
    // The player reads the TV state at its own start-up instead.
    if (!program_policy().tv_state_at_brightness_init)
        return 0;
    tv_flag = get_tvdev_value() == 1 ? 1 : 0;
    printf("sys_level = %d sys_bklight_time = %d tv_flag = %d\n", sys_level, delay_ms, tv_flag);
    return 0;
}

int backlight_dimmed() { return brightness_dimmed; }

int backlight_close()
{
    if (brightness_dimmed != 0)
        return 0;
    brightness_dimmed = 1;
    write_proc_int(BACKLIGHT, 0);
    return 0;
}

int backlight_open()
{
    if (brightness_dimmed != 1)
        return 1;
    brightness_dimmed = 0;
    // With the picture on the TV the LCD stays dark.
    write_proc_int(BACKLIGHT, tv_flag == 1 ? 0 : sys_level);
    return 0;
}

void IdleRule::start(unsigned now)
{
    delay_time = get_sys_bklight_time();
    bklight_time = now + static_cast<unsigned>(delay_time);
}

bool IdleRule::on_key_down(unsigned now)
{
    // Moved before the early return, so that the key that wakes the screen also restarts the full
    // delay; otherwise the next on_pass would dim it again.
    bklight_time = now + static_cast<unsigned>(delay_time);
    if (backlight_dimmed() != 1)
        return false;
    backlight_open();
    return true;
}

void IdleRule::on_pass(unsigned now)
{
    if (now > bklight_time && delay_time > 0)
        backlight_close();
}

unsigned IdleRule::wait_deadline(unsigned deadline) const
{
    // on_pass dims strictly after bklight_time: at 6000, tick 6000 leaves the screen lit and 6001
    // dims it, hence the + 1.
    unsigned dim_at = bklight_time + 1;
    // A dimmed screen keeps the caller's deadline, as its past dimming tick would end each wait at
    // once.
    if (delay_time > 0 && backlight_dimmed() == 0 && int(dim_at - deadline) < 0)
        return dim_at;
    return deadline;
}

int start_flush_screen()
{
    write_proc_int(LCD_FLUSH_SWITCH, 1);
    return 0;
}

int stop_flush_screen()
{
    write_proc_int(LCD_FLUSH_SWITCH, 0);
    return 0;
}

int get_tvdev_value()
{
    bool opened = false;
    int value = read_proc_int(TVOUT, &opened);
    if (!opened)
        puts("can't open the dev jz/tvout!");
    return value;
}

int set_tv_flag(int flag)
{
    tv_flag = static_cast<unsigned char>(flag);
    return 0;
}

int get_tv_flag() { return 0; }

int set_cpu_freq(int cpu_freq)
{
    if (cpu_freq <= 0)
        cpu_freq = CPU_MHZ_MAX;
    // Compared and stored before clamping: 500 and then 432 both write 432000 kHz, while a second
    // 500 in a row writes nothing.
    if (cpu_freq == last_cpu_freq)
        return 0;
    last_cpu_freq = cpu_freq;
    int mhz = cpu_freq > CPU_MHZ_MAX ? CPU_MHZ_MAX : cpu_freq < CPU_MHZ_MIN ? CPU_MHZ_MIN : cpu_freq;
    printf("-------set cur freq is--------- %d\n", mhz);
    write_proc_int(CPU_SPEED, mhz * 1000);
    return 0;
}
