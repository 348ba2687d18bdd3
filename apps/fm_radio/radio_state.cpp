/*
 * Defines the state shared by the radio's pages, with its starting values.
 */
#include "radio_state.h"

int adjust_mode = 0;
int adjust_digit = 0;
IdleRule fm_idle;
BatteryTick check_bat_time;
bool fm_quitting = false;
