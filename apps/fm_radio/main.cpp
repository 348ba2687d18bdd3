/*
 * Hands the process over to the radio and returns its exit status.
 */
#include "radio.h"

int main(int argc, char **argv) { return fm_radio_main(argc, argv); }
