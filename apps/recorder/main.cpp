/*
 * Runs the recorder, ignoring command-line arguments, and exits with its result.
 */
#include "recorder.h"

int main() { return recorder_main(); }
