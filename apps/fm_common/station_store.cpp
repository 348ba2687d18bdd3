/*
 * Keeps the station list and the attributes record in memory and moves them between the heap,
 * fixed byte layouts and two checksummed files. One flag decides whether the tuner and the station
 * list take part or the attributes alone. fmInit has to run before anything is read, saved or
 * played, since it allocates both records. The band limits follow the area in the attributes, and
 * they decide which slots count as stations, so they must be set again once the area is known.
 * Playing a station goes through one shared opening step and leaves the tuned frequency in
 * cur_freq.
 */
#include "station_store.h"

#include "crc.h"
#include "kernel_controls.h"
#include "program.h"
#include "regular_file.h"
#include "tuner.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

const char *const FM_LIST_FILE = "/usr/etc/fm/fm_list.ini";
const char *const FM_ATTR_FILE = "/usr/etc/fm/fm_attr.ini";

FM_LIST_ITEM *pstInternalFmList = nullptr;
FM_ATTR *pstFmAttr = nullptr;
int nFmListCurIndex = 0;
int min_freq = 87000, max_freq = 108000;
int cur_freq = 0;
int fm_volume = 20, fm_volume_min = 0, fm_volume_max = 30;

namespace {

// The values stand in the field order of FM_ATTR. The radio starts from signal level 2 and area 3,
// the settings program from level 3 and area 2; both begin with no slot playing and volume step
// 20.
constexpr FM_ATTR RADIO_DEFAULTS = {0, 1, 2, 1, 3, -1, 20};
constexpr FM_ATTR SETTINGS_DEFAULTS = {0, 1, 3, 1, 2, -1, 20};

// The radio's store (tuner and station list) or the settings program's.
bool owns_tuner = false;
// The flag falls back to false on program_select, so fm_store_own_tuner has to be called after it.
const ProgramReset reset{[] { owns_tuner = false; }};

bool is_radio() { return owns_tuner; }

void store_le32(unsigned char *out, int32_t v)
{
    // The shift works on the unsigned value, so negative numbers keep their bits: -1 becomes four
    // FF bytes, and 87000 (0x153D8) becomes D8 53 01 00.
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(uint32_t(v) >> (8 * i));
}

int32_t load_le32(const unsigned char *in)
{
    // Each byte is widened to 32 unsigned bits before its shift; as a plain int, a top byte of
    // 0x80 or more would run into the sign bit.
    return int32_t(uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24);
}

// The file's first bytes, up to `want`: their count, or -1 when it holds no
// regular file or cannot be read.
int read_head(const char *path, unsigned char *out, size_t want)
{
    // A failed open and a failed read both end as n = -1, so the one message below serves both.
    int f = open_regular_file(path);
    ssize_t n = f < 0 ? -1 : read_up_to(f, out, want);
    if (f >= 0)
        kc_close(f);
    if (n < 0)
        puts("Create the file or open the file fail,when read file!");
    return int(n);
}

bool save(const char *path, const unsigned char *content, size_t size)
{
    // Sealed with its checksum and renamed over the old file: a power cut
    // leaves the old file or the new one, never a mix.
    if (save_sealed_file(path, content, size) == 0)
        return true;
    puts("Create the file or open the file fail,when write file!");
    return false;
}

void clamp_volume() { fm_volume = std::clamp(fm_volume, fm_volume_min, fm_volume_max); }

// radio_open, the band, the volume: what every way of playing starts with.
void open_radio()
{
    radio_open();
    // The limits are taken afresh from the area here, and the clamp in fmListenRadio, which comes
    // after this call, relies on them.
    fmSetFreqLimit();
    clamp_volume();
    radio_set_volume(fm_volume);
}

// The lowest slot in the band from `start` on, going by `step` (+1 or -1)
// and wrapping round the list; -1 when none is.
int next_in_band(int start, int step)
{
    // The second modulo keeps the slot from going negative: start -1 with step -1 gives (-1 + 40)
    // % 40 = 39. Forty steps visit each slot once, so a search begun beside the current slot
    // reaches that slot last, and a lone station finds itself again.
    for (int i = 0; i < FM_LIST_COUNT; ++i) {
        int slot = ((start + step * i) % FM_LIST_COUNT + FM_LIST_COUNT) % FM_LIST_COUNT;
        if (fm_in_band(pstInternalFmList[slot].freq))
            return slot;
    }
    return -1;
}

}  // namespace

void fm_list_store(const FM_LIST_ITEM list[FM_LIST_COUNT], unsigned char out[FM_LIST_SIZE])
{
    // A slot takes 32 bytes: frequency at 0, label at 4, name at 8, so slot 2 starts at byte 64.
    // The label has no terminating zero and must be copied by length, not as a string.
    for (int i = 0; i < FM_LIST_COUNT; ++i) {
        unsigned char *slot = out + i * FM_ITEM_SIZE;
        store_le32(slot, list[i].freq);
        memcpy(slot + 4, list[i].ch_label, 4);
        memcpy(slot + 8, list[i].name, 24);
    }
}

void fm_list_parse(const unsigned char in[FM_LIST_SIZE], FM_LIST_ITEM list[FM_LIST_COUNT])
{
    for (int i = 0; i < FM_LIST_COUNT; ++i) {
        const unsigned char *slot = in + i * FM_ITEM_SIZE;
        list[i].freq = load_le32(slot);
        memcpy(list[i].ch_label, slot + 4, 4);
        memcpy(list[i].name, slot + 8, 24);
    }
}

void fm_attr_store(const FM_ATTR &attr, unsigned char out[FM_ATTR_SIZE])
{
    // The order of this array is the file layout; fm_attr_parse reads the fields back in the same
    // order, so both must change together.
    const int32_t fields[7] = {attr.bg_play, attr.reserved1, attr.signal_level, attr.reserved2,
                               attr.area,    attr.cur_index, attr.volume};
    for (int i = 0; i < 7; ++i)
        store_le32(out + 4 * i, fields[i]);
}

void fm_attr_parse(const unsigned char in[FM_ATTR_SIZE], FM_ATTR &attr)
{
    attr = {load_le32(in),      load_le32(in + 4),  load_le32(in + 8),  load_le32(in + 12),
            load_le32(in + 16), load_le32(in + 20), load_le32(in + 24)};
}

bool fm_list_take(const unsigned char *in, int n)
{
    // A short file holds no list of this layout: none of it is taken.
    if (n < FM_LIST_SIZE) {
        printf("Fread return val not euq the FM_LIST_SIZE,maybe something is wrong   fsize = %d\n!", n);
        return false;
    }
    fm_list_parse(in, pstInternalFmList);
    return true;
}

bool fm_attr_take(const unsigned char *in, int n)
{
    // A short record is not taken either: the defaults stay whole.
    if (n < FM_ATTR_SIZE)
        return false;
    fm_attr_parse(in, *pstFmAttr);
    return true;
}

bool fm_slot_valid(int index) { return index >= 0 && index < FM_LIST_COUNT; }

// The label counts from one: index 8 becomes CH09 and index 39 becomes CH40. The index is not
// checked here, so the caller must pass a valid one.
void fm_clear_slot(int index)
{
    FM_LIST_ITEM &slot = pstInternalFmList[index];
    slot.freq = 0;
    slot.ch_label[0] = 'C';
    slot.ch_label[1] = 'H';
    slot.ch_label[2] = char('0' + (index + 1) / 10);
    slot.ch_label[3] = char('0' + (index + 1) % 10);
    memset(slot.name, 0, sizeof slot.name);
}

// Both limits belong to the band. A slot holding 76500 keeps its frequency under a band that
// starts at 87000, but is passed over as if it held no station.
bool fm_in_band(int khz) { return khz != 0 && khz >= min_freq && khz <= max_freq; }

void fm_store_own_tuner() { owns_tuner = true; }

int fmInit()
{
    if (is_radio() && fm_Init() != 0)
        return -1;
    // Freeing first lets fmInit run again without losing the earlier records; on the first run
    // both pointers are null, which free accepts.
    free(pstInternalFmList);
    free(pstFmAttr);
    // The allocation uses the file size, 40 * 32 = 1280 bytes, which matches the structs in
    // memory. A field added to either struct must raise its size constant too, or the loops below
    // write past the block.
    pstInternalFmList = static_cast<FM_LIST_ITEM *>(malloc(FM_LIST_SIZE));
    pstFmAttr = static_cast<FM_ATTR *>(malloc(FM_ATTR_SIZE));
    // Either both records exist or neither does, so later null checks need no half-built case.
    if (!pstInternalFmList || !pstFmAttr) {
        puts("Memery alloc fail!");
        free(pstInternalFmList);
        free(pstFmAttr);
        pstInternalFmList = nullptr;
        pstFmAttr = nullptr;
        return -1;
    }
    for (int i = 0; i < FM_LIST_COUNT; ++i)
        fm_clear_slot(i);
    *pstFmAttr = is_radio() ? RADIO_DEFAULTS : SETTINGS_DEFAULTS;
    nFmListCurIndex = 0;
    cur_freq = 0;
    if (is_radio()) {
        fm_volume_max = radio_get_volume_max();
        fm_volume_min = radio_get_volume_min();
        fm_volume = radio_get_volume();
        init_max_volume();
    } else {
        fmSetFreqLimit();
    }
    return 0;
}

int fmFini()
{
    // Whatever has not been saved by now is lost: the records are freed below, and
    // fmWriteEternalData returns -1 without them.
    if (pstFmAttr && pstFmAttr->bg_play == 0) {
        pstFmAttr->cur_index = -1;
        radio_close();
    }
    free(pstInternalFmList);
    free(pstFmAttr);
    pstInternalFmList = nullptr;
    pstFmAttr = nullptr;
    if (is_radio())
        fm_Deinit();
    return 0;
}

void fmReadEternalData()
{
    if (!pstInternalFmList || !pstFmAttr)
        return;
    // The checksum is tested before any byte is taken. A list that fails it leaves the empty slots
    // from fmInit, and the attributes are still read after it.
    if (is_radio() && check_crc_file(FM_LIST_FILE) == 0) {
        unsigned char in[FM_LIST_SIZE];
        int n = read_head(FM_LIST_FILE, in, sizeof in);
        if (n >= 0)
            fm_list_take(in, n);
    }
    // If this checksum fails, the defaults stay and the volume and signal level below come from
    // them. Only a file that passes but then cannot be read returns early.
    if (check_crc_file(FM_ATTR_FILE) == 0) {
        unsigned char in[FM_ATTR_SIZE];
        int n = read_head(FM_ATTR_FILE, in, sizeof in);
        if (n < 0)
            return;
        fm_attr_take(in, n);
    }
    if (!is_radio())
        return;
    fm_volume = pstFmAttr->volume;
    printf("fm   signal  =  %d\n", pstFmAttr->signal_level);
    radio_set_signal_level(pstFmAttr->signal_level);
    // Only the upper end is cut here; clamp_volume applies both ends when playing starts.
    if (fm_volume > 30)
        fm_volume = 30;
}

int fmWriteEternalData()
{
    if (!pstInternalFmList || !pstFmAttr)
        return -1;
    bool saved = true;
    if (is_radio()) {
        unsigned char list[FM_LIST_SIZE];
        fm_list_store(pstInternalFmList, list);
        saved = save(FM_LIST_FILE, list, sizeof list);
        // The live volume goes into the record before it is serialized, otherwise the file would
        // keep the step read at the start.
        pstFmAttr->volume = fm_volume;
    }
    unsigned char attr[FM_ATTR_SIZE];
    fm_attr_store(*pstFmAttr, attr);
    // save stands left of the && so that the attributes are written even when the list failed; the
    // result still reports that failure.
    saved = save(FM_ATTR_FILE, attr, sizeof attr) && saved;
    return saved ? 0 : -1;
}

int fmSetFreqLimit()
{
    // An area other than 4 gets 87000 to 108000, and so does the 0 that get_area returns without a
    // record.
    bool japan = get_area() == AREA_JAPAN;
    min_freq = japan ? 76000 : 87000;
    max_freq = japan ? 90000 : 108000;
    return 0;
}

int get_area() { return pstFmAttr ? pstFmAttr->area : 0; }

void fmSetChannelName()
{
    // Only slots in the band are numbered, without gaps: stations in slots 0, 3 and 5 become CH01,
    // CH02 and CH03. The other slots keep their labels.
    int counter = 0;
    for (int i = 0; i < FM_LIST_COUNT; ++i) {
        if (!fm_in_band(pstInternalFmList[i].freq))
            continue;
        ++counter;
        pstInternalFmList[i].ch_label[2] = char('0' + counter / 10);
        pstInternalFmList[i].ch_label[3] = char('0' + counter % 10);
    }
}

int fmGetChannelNum()
{
    int count = 0;
    for (int i = 0; i < FM_LIST_COUNT; ++i)
        if (fm_in_band(pstInternalFmList[i].freq))
            ++count;
    printf("fm list count is %d\n", count);
    return count;
}

int fmInternalFmListSet(int index, int khz)
{
    // A return of 0 means refused, with the slot unchanged; 0 can't be a stored frequency here, as
    // it is never in the band.
    if (!fm_slot_valid(index) || !fm_in_band(khz))
        return 0;
    pstInternalFmList[index].freq = khz;
    return khz;
}

int fmSetFreq(int khz)
{
    // A value beyond the band tunes its nearest end: with limits 87000 and 108000, 110000 becomes
    // 108000.
    cur_freq = std::clamp(khz, min_freq, max_freq);
    return radio_set_frequency(cur_freq);
}

int fmGetVolume() { return fm_volume; }

int fmVolumeAdd()
{
    fm_volume = std::min(fm_volume + 1, fm_volume_max);
    radio_set_volume(fm_volume);
    return fm_volume;
}

int fmVolumeSub()
{
    fm_volume = std::max(fm_volume - 1, fm_volume_min);
    radio_set_volume(fm_volume);
    return fm_volume;
}

int fmRadioOpen()
{
    open_radio();
    return 0;
}

int fmRadioClose()
{
    if (pstFmAttr)
        pstFmAttr->cur_index = -1;
    radio_close();
    return 0;
}

int fmListenRadio(int index)
{
    // An index from outside the list plays nothing, as an empty slot.
    if (!fm_slot_valid(index) || pstInternalFmList[index].freq == 0)
        return 0;
    // Two indexes are kept: nFmListCurIndex is where next and previous start from, cur_index is
    // the one in the saved record.
    nFmListCurIndex = index;
    pstFmAttr->cur_index = index;
    open_radio();
    cur_freq = std::clamp(int(pstInternalFmList[index].freq), min_freq, max_freq);
    radio_set_frequency(cur_freq);
    radio_set_volume(fm_volume);
    return 1;
}

void fmChannelNext()
{
    if (nFmListCurIndex < 0 || nFmListCurIndex >= FM_LIST_COUNT)
        return;
    // From slot 39 the search starts at 40, which wraps to slot 0.
    int slot = next_in_band(nFmListCurIndex + 1, +1);
    if (slot >= 0)
        fmListenRadio(slot);
}

void fmChannelPrev()
{
    // 40 is where a search that filled the list leaves the index: its
    // previous station is slot 39.
    if (nFmListCurIndex < 0 || nFmListCurIndex > FM_LIST_COUNT)
        return;
    int slot = next_in_band(nFmListCurIndex - 1, -1);
    if (slot >= 0)
        fmListenRadio(slot);
}

int fmListenTmpRadio(int khz)
{
    // A free frequency touches neither index, so the place in the list is kept.
    if (!fm_in_band(khz))
        return 0;
    open_radio();
    cur_freq = khz;
    radio_set_frequency(khz);
    sys_set_fm_mute(1);
    return 1;
}

int fmProcListenRadio()
{
    // The station playing goes on, unless its slot was emptied meanwhile.
    int playing = pstFmAttr->cur_index;
    // Resuming sends no tuner request; it only brings the index and cur_freq back in line with the
    // slot being played.
    if (radio_working() == 1 && fm_slot_valid(playing) && fm_in_band(pstInternalFmList[playing].freq)) {
        nFmListCurIndex = playing;
        fmResumeFreqNumber();
        return 1;
    }
    // Returns 0 when no slot is in the band, on which the radio's menu starts a search.
    int slot = next_in_band(0, +1);
    return slot >= 0 ? fmListenRadio(slot) : 0;
}

void fmResumeFreqNumber()
{
    if (fm_slot_valid(nFmListCurIndex))
        cur_freq = pstInternalFmList[nFmListCurIndex].freq;
}

int check_file() { return kc_access(RADIO_BACKGROUND, F_OK) == 0 ? 0 : -1; }
