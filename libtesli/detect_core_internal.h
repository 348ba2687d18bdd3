// What the two forms of the detection (the library's and the audio
// player's) share inside the library: the byte-order marks and the UTF-8
// test of a text's first bytes, before each form's own fallback.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace tesli::detect {

// Each form's guess for a sample of `n` bytes that is not UTF-8.
using Fallback = int (*)(const uint8_t *sample, int n);

// The set of a text from its first bytes (all of them when fewer); 0 for
// none.
int detect_start(const uint8_t *start, size_t size, Fallback fallback);

// The set of the file's first bytes; closes the file. 0 without a file.
int detect_file(FILE *file, Fallback fallback);

}  // namespace tesli::detect
