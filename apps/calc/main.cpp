#include "calc.h"

int main() { return calc_main(); }
