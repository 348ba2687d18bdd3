// The virtual board: the host side of the kernel controls.
//
// The board root is a directory shaped like the device's file system. Emulated
// devices keep their state in plain files under <root>/board/, so that a person
// or a test can read and set them.
//
// All of the board for tools and tests; the board's own files include the
// header of the layer they use (board/README.md gives the order).
#pragma once

#include "board_base.h"
#include "board_device.h"
#include "devices.h"
#include "kernel_controls_board.h"
#include "nand_erase.h"
