#pragma once

#include <cstdint>

// The sleep after each script, and the one before each look at the cable.
constexpr uint32_t USBWATCH_SETTLE_MS = 1000;
constexpr uint32_t USBWATCH_POLL_MS = 2000;

// Runs the connect script, waits while the USB cable node exists, runs the
// disconnect script.
int usbwatch_run();
