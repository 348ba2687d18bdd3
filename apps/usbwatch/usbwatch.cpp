#include "usbwatch.h"

#include "kernel_controls.h"

#include <cstdio>
#include <unistd.h>

int usbwatch_run(unsigned poll_seconds)
{
    puts("go to  udc  mode!");
    fflush(stdout);
    kc_system("/usr/bin/udc_connect.sh");
    sleep(1);
    do
        sleep(poll_seconds);
    while (kc_access("/dev/udc_cable", F_OK) == 0);
    kc_system("/usr/bin/udc_disconnect.sh");
    sleep(1);
    puts("go out udc mode!");
    return 0;
}
