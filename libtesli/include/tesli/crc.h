/* File checksums: CRC-32 (reflected 0xEDB88320, initial value 0, no final
 * inversion), stored least significant byte first after the content. */
#ifndef TESLI_CRC_H
#define TESLI_CRC_H

#include <stdint.h>

#include "tesli/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Builds the byte table: 1, or 0 after "crc malloc error!". */
TESLI_EXPORT int crc_init(void);
TESLI_EXPORT void crc_deinit(void);
/* The running CRC after `size` more bytes; the first call passes 0. */
TESLI_EXPORT uint32_t calc_crc32(uint32_t start_crc, const unsigned char *addr, int size);
/* 1 when the CRC over the whole file, its trailing checksum included, is 0. */
TESLI_EXPORT int check_file_crc(const char *filename);

#ifdef __cplusplus
}
#endif

#endif
