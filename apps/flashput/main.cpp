#include "flashput.h"

int main(int argc, char **argv) { return flashput_main(argc, argv); }
