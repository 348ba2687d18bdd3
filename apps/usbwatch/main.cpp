#include "usbwatch.h"

int main() { return usbwatch_run(); }
