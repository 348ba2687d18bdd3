/*
 * Shows the boot picture and exits with the result of pwrshow_run().
 */
#include "pwrshow.h"

int main() { return pwrshow_run(); }
