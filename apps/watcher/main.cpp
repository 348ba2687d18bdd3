#include "watcher.h"

int main() { return watcher_main(); }
