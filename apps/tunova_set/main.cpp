#include "music_settings.h"

int main(int argc, char **argv) { return tunova_set_main(argc, argv); }
