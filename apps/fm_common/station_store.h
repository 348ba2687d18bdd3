// The radio's 40 stations and its attributes record, their two sealed files
// under /usr/etc/fm, the band of the listening area, the stations' numbering
// and the operations that play a station of the list or a free frequency.
#pragma once

#include <cstddef>
#include <cstdint>

struct FM_LIST_ITEM {
    int32_t freq;     // kHz; 0 marks an empty slot
    char ch_label[4]; // 'C', 'H' and two digits, no terminating zero
    char name[24];    // never filled
};

struct FM_ATTR {
    int32_t bg_play;       // always 0
    int32_t reserved1;     // written as 1
    int32_t signal_level;  // 1 Low, 2 Middle, 3 High
    int32_t reserved2;     // written as 1
    int32_t area;          // 1 America, 2 Europe, 3 China, 4 Japan
    int32_t cur_index;     // slot being played, -1 for none
    int32_t volume;        // step 0 to 30
};

constexpr int FM_LIST_COUNT = 40;
constexpr int FM_ITEM_SIZE = 32;
constexpr int FM_LIST_SIZE = FM_LIST_COUNT * FM_ITEM_SIZE;  // 1280
constexpr int FM_ATTR_SIZE = 28;

extern const char *const FM_LIST_FILE;  // "/usr/etc/fm/fm_list.ini"
extern const char *const FM_ATTR_FILE;  // "/usr/etc/fm/fm_attr.ini"

extern FM_LIST_ITEM *pstInternalFmList;
extern FM_ATTR *pstFmAttr;
extern int nFmListCurIndex;
extern int min_freq, max_freq;
extern int cur_freq;
extern int fm_volume, fm_volume_min, fm_volume_max;

// The records in their file layouts (little-endian), and back. A parse
// takes exactly a whole record's bytes.
void fm_list_store(const FM_LIST_ITEM list[FM_LIST_COUNT], unsigned char out[FM_LIST_SIZE]);
void fm_list_parse(const unsigned char in[FM_LIST_SIZE], FM_LIST_ITEM list[FM_LIST_COUNT]);
void fm_attr_store(const FM_ATTR &attr, unsigned char out[FM_ATTR_SIZE]);
void fm_attr_parse(const unsigned char in[FM_ATTR_SIZE], FM_ATTR &attr);

// The first `n` bytes of a station file or an attributes file as read into
// the records: taken only when they hold the whole record (a short station
// file is reported); false when nothing was taken.
bool fm_list_take(const unsigned char *in, int n);
bool fm_attr_take(const unsigned char *in, int n);

// Slot i empty, labelled CH with the two digits of i + 1.
void fm_clear_slot(int index);
bool fm_slot_valid(int index);
bool fm_in_band(int khz);

// The radio's part of the store from now on: fmInit opens the tuner and the
// station list is read and saved with the attributes. Without it (and again
// after every program_select) only the attributes are kept, as the settings
// program does. The radio calls it at start.
void fm_store_own_tuner();

int fmInit();
int fmFini();
void fmReadEternalData();
int fmWriteEternalData();
int fmSetFreqLimit();
int get_area();
void fmSetChannelName();
int fmGetChannelNum();
int fmInternalFmListSet(int index, int khz);
int fmSetFreq(int khz);
int fmGetVolume();
int fmVolumeAdd();
int fmVolumeSub();
int fmRadioOpen();
int fmRadioClose();
int fmListenRadio(int index);
void fmChannelNext();
void fmChannelPrev();
int fmListenTmpRadio(int khz);
int fmProcListenRadio();
void fmResumeFreqNumber();
// The radio's own background picture, drawn instead of the launcher's when
// it is there.
constexpr const char *RADIO_BACKGROUND = "/usr/etc/system/radio.bmp";
// 0 when RADIO_BACKGROUND exists, else -1.
int check_file();
