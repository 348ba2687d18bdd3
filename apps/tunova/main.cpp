/*
 * Process entry point, handing the arguments to tunova_main, whose 0 or 1 becomes the exit status.
 */
#include "player.h"

int main(int argc, char **argv) { return tunova_main(argc, argv); }
