// The radio's station file and attributes file as they are read, with every
// value the pages then take from them: numbering, counting, the list rows,
// the pointer, stepping through the list and the volume. The first byte
// splits the input: its value times 6 is the station file's share.
#include "program.h"
#include "radio.h"
#include "station_store.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

ssize_t discard(void *, const char *, size_t n) { return ssize_t(n); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    stdout = fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, discard, nullptr, nullptr});
    program_select(PROGRAM_FM_SETTINGS);  // the records without the tuner
    return fmInit();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    size_t list_size = std::min(size - 1, size_t(data[0]) * 6);
    const uint8_t *list = data + 1, *attr = data + 1 + list_size;
    size_t attr_size = size - 1 - list_size;

    for (int i = 0; i < FM_LIST_COUNT; ++i)
        fm_clear_slot(i);
    fm_list_take(list, int(list_size));
    fm_attr_take(attr, int(std::min(attr_size, size_t(FM_ATTR_SIZE))));
    fmSetFreqLimit();
    fmSetChannelName();
    int count = 0;
    for (int i = 0; i < FM_LIST_COUNT; ++i) {
        const FM_LIST_ITEM &slot = pstInternalFmList[i];
        if (!fm_in_band(slot.freq))
            continue;
        ++count;
        if (slot.ch_label[2] != '0' + count / 10 || slot.ch_label[3] != '0' + count % 10)
            __builtin_trap();
        char row[20];
        fm_list_row_text(row, slot.ch_label, slot.freq);
        int x = fm_pointer_x(slot.freq);
        if (strlen(row) != 10 || x < 31 || x > 437)
            __builtin_trap();
    }
    if (count != fmGetChannelNum())
        __builtin_trap();

    // The index and volume from the file, as the radio would use them.
    nFmListCurIndex = pstFmAttr->cur_index;
    fmResumeFreqNumber();
    fm_volume = std::min(int(pstFmAttr->volume), 30);
    fmInternalFmListSet(nFmListCurIndex, pstFmAttr->volume);
    return 0;
}
