#pragma once

// Runs the connect script, waits while the USB cable node exists, runs the
// disconnect script. `poll_seconds` is the wait between two looks at the node.
int usbwatch_run(unsigned poll_seconds = 2);
