// What the radio's pages and loops share: the adjustment of the listening
// page, the idle rule and battery tick of every loop, and the quit flag.
#pragma once

#include "battery_tick.h"
#include "display_power.h"

extern int adjust_mode;   // 1 while the listening page adjusts the frequency
extern int adjust_digit;  // 0 tenths of a MHz, 1 tens of MHz, 2 units of MHz
// The idle rule and the tick of the next battery re-read, shared by every
// loop.
extern IdleRule fm_idle;
extern BatteryTick check_bat_time;
// True once a quit event has come (a shutdown's SIGTERM, the window closed):
// every page closes at once and the program ends with its normal save.
extern bool fm_quitting;
