/*
 * Passes the arguments to home_main and returns its result as exit status.
 */
#include "home.h"

int main(int argc, char **argv) { return home_main(argc, argv); }
