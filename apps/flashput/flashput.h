// flashput: writes an image file page by page into a raw NAND partition
// through its MTD character device, skipping bad erase blocks and moving a
// unit whose write fails to the next good one.
#pragma once

#include <cstdint>
#include <cstdio>

// The settings that process_options fills.
extern const char *mtd_device;
extern const char *img;
extern int64_t mtdoffset;
extern int autoplace;
extern int blockalign;
extern int markbad;
extern int writeoob;
extern int pad;
extern int quiet;
extern int forcelegacy;
extern int forcejffs2;
extern int noecc;
extern int forceyaffs;

enum OptionsResult {
    OPTIONS_WRITE,    // a device and an image: go on writing
    OPTIONS_HELP,     // --help
    OPTIONS_VERSION,  // --version
    OPTIONS_USAGE,    // an unknown option or not two arguments
};

// Parses the command line into the settings above (starting from their
// initial values). argv may be permuted.
OptionsResult process_options(int argc, char *argv[]);

// The usage text and the help lines.
void display_help(FILE *out);
void display_version();

// The whole tool; its exit status.
int flashput_main(int argc, char *argv[]);
