// The LCD flush switch as one character. Apart from the rest of the display
// power module so that a program drawing without SDL (the power picture)
// links this switch alone, with none of the modules that need SDL.
#include "display_power.h"

#include "kernel_controls.h"

#include <cstdio>

int set_vx31_lcd_flush(int set)
{
    static const char lcd_flush_set[2] = {'0', '1'};
    if (set != 0 && set != 1)
        return -1;
    FILE *f = kc_fopen(LCD_FLUSH_SWITCH, "w");
    if (!f)
        return 0;
    fwrite(&lcd_flush_set[set], 1, 1, f);
    fflush(f);
    fclose(f);
    return 0;
}
