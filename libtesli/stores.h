// File handling shared by the bookmark and recent-book stores: each file is
// one fixed-size record sealed with its checksum, saved through the device
// services' crash-safe sealed save.
#pragma once

#include <cstddef>

namespace tesli {

enum class Stored {
    missing,  // or not a regular file
    damaged,  // fails its checksum
    short_record,  // passes it but holds less than a whole record
    valid,
};

// Looks at the file and, when it is valid, reads its record into `record`;
// *got (when given) is the number of bytes read. Nothing beyond the file's
// end is read; `record` stays zero unless the file is valid.
Stored read_record(const char *path, void *record, size_t size, long *got = nullptr);
// The record and its checksum replace the file whole; false when they could
// not be written (the old file, or none, then stays).
bool save_record(const char *path, const void *record, size_t size);
// Removes the file; no result.
void remove_record(const char *path);
// Whether a regular file stands at the path (when that cannot be told:
// true, so that nothing is written over it).
bool file_exists(const char *path);

// The bookmark files go when the storage has less than 2 MB free, counting
// `blocks_available` blocks of 4 KB.
bool bookmark_space_low(unsigned long blocks_available);

}  // namespace tesli
