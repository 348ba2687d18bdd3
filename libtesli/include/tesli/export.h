/* Marks the library's exported functions and tables; everything else is hidden. */
#ifndef TESLI_EXPORT_H
#define TESLI_EXPORT_H

#ifndef TESLI_EXPORT
#define TESLI_EXPORT __attribute__((visibility("default")))
#endif

#endif
