#include "update.h"

int main() { return updater_main(); }
