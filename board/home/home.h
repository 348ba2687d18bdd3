// The board's home: the grid of the suite's programs, the file browser, the
// launcher's settings page and the key legend, in a 480 x 272 x 16 window on
// the device's keys.
#pragma once

int home_main(int argc, char **argv);
