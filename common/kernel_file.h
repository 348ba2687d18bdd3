// The kernel's small control files: a number written as one 32-byte record,
// the leading number of a file's first line.
#pragma once

// Writes `value` as "%d" in a 32-byte record of zero bytes, as one write.
// A file that cannot be opened is skipped silently.
void write_proc_int(const char *path, int value);
// The leading decimal number of the file's first line, 0 when it holds none.
// A file that cannot be opened also reads as 0; `opened`, when given, tells
// the two apart.
int read_proc_int(const char *path, bool *opened = nullptr);
// The leading decimal number of `text` ("%d": blanks, sign, digits), 0 when
// there is none; values beyond an int are clamped.
int leading_int(const char *text);
