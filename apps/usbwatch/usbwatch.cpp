#include "usbwatch.h"

#include "clock.h"
#include "kernel_controls.h"

#include <cstdio>
#include <unistd.h>

int usbwatch_run()
{
    puts("go to  udc  mode!");
    fflush(stdout);
    kc_system("/usr/bin/udc_connect.sh");
    clock_sleep_ms(USBWATCH_SETTLE_MS);
    // The cable is looked at only after a poll's sleep, also the first time.
    do
        clock_sleep_ms(USBWATCH_POLL_MS);
    while (kc_access("/dev/udc_cable", F_OK) == 0);
    kc_system("/usr/bin/udc_disconnect.sh");
    clock_sleep_ms(USBWATCH_SETTLE_MS);
    puts("go out udc mode!");
    return 0;
}
