/*
 * Computes the suite's checksum with zlib.
 */
#include "sealed_files.h"

#include <zlib.h>

uint32_t crc_of(const std::string &bytes)
{
    // Seed 0xFFFFFFFF cancels zlib's initial inversion; empty input gives 0.
    return ~uint32_t(crc32(0xFFFFFFFFu, reinterpret_cast<const Bytef *>(bytes.data()), uInt(bytes.size())));
}
