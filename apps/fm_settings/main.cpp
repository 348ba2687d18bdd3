/*
 * Runs the settings program and returns its result as exit status.
 */
#include "radio_settings.h"

int main(int argc, char **argv) { return fm_settings_main(argc, argv); }
