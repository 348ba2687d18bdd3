// The radio settings program: the probe threshold of the station search and
// the listening area, stored in the radio attributes file that fm_radio
// reads at its next start. It never opens the tuner.
#pragma once

// The volume step of the key clicks, from the launcher's volume.
void fmVolumeInit();

void fm_settings_draw_main(int focus);
void fm_settings_draw_threshold(int row);
void fm_settings_draw_area(int row);

void fm_settings_main_loop();
void fm_settings_threshold_page();
void fm_settings_area_page();

int fm_settings_main(int argc, char **argv);
