#include "vidset.h"

int main() { return vidset_main(); }
