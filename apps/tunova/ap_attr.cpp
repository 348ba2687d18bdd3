#include "ap_attr.h"

#include "crc.h"
#include "kernel_controls.h"
#include "player_state.h"
#include "program.h"
#include "regular_file.h"

#include <cstdio>
#include <cstdlib>

ApAttr *ap_attr = nullptr;

namespace {

// A save stores the volume the player plays at rather than the record's.
bool saves_current_volume = false;
const ProgramReset reset{[] { saves_current_volume = false; }};

constexpr int ATTR_SIZE = 20;
constexpr ApAttr DEFAULTS = {15, 0, 0, 1, 0};

void store_le(unsigned char out[ATTR_SIZE], const ApAttr &attr)
{
    const int32_t values[5] = {attr.vol, attr.effect, attr.eq, attr.playmode, attr.reserved};
    for (int i = 0; i < ATTR_SIZE; ++i)
        out[i] = static_cast<unsigned char>(uint32_t(values[i / 4]) >> (8 * (i % 4)));
}

// Byte i of the file is byte i % 4 (least significant first) of field i / 4;
// bytes not read leave the field's other bytes as they were.
void load_le(ApAttr *attr, const unsigned char *in, int count)
{
    int32_t values[5] = {attr->vol, attr->effect, attr->eq, attr->playmode, attr->reserved};
    for (int i = 0; i < count; ++i) {
        uint32_t v = uint32_t(values[i / 4]);
        int shift = 8 * (i % 4);
        v = (v & ~(0xFFu << shift)) | (uint32_t(in[i]) << shift);
        values[i / 4] = int32_t(v);
    }
    *attr = {values[0], values[1], values[2], values[3], values[4]};
}

// The first `count` bytes of the file into the record: 20, or -1 when fewer
// came.
int take_record(const unsigned char *in, int count)
{
    load_le(ap_attr, in, count);
    return count == ATTR_SIZE ? ATTR_SIZE : -1;
}

}  // namespace

void ap_attr_save_current_volume() { saves_current_volume = true; }

int ap_init_attr()
{
    ap_deinit_attr();
    ap_attr = static_cast<ApAttr *>(malloc(sizeof(ApAttr)));
    if (!ap_attr) {
        puts("can not alloc memery for ap_attr!");
        return -1;
    }
    *ap_attr = DEFAULTS;
    return 0;
}

void ap_deinit_attr()
{
    free(ap_attr);
    ap_attr = nullptr;
}

int ReadApAttr(const char *path)
{
    if (!ap_attr)
        return -1;
    int fd = open_regular_file(path);
    if (fd < 0) {
        puts("Create the file or open the file fail,when read file!");
        return -1;
    }
    unsigned char in[ATTR_SIZE];
    ssize_t got = read_up_to(fd, in, sizeof in);
    kc_close(fd);
    return take_record(in, got > 0 ? int(got) : 0);
}

int ap_read_sealed_attr(const char *path)
{
    if (!ap_attr)
        return -1;
    unsigned char in[ATTR_SIZE];
    size_t got = 0;
    if (check_crc_file_head(path, in, sizeof in, &got) != 0)
        return -1;
    return take_record(in, int(got));
}

ApAttr ap_attr_to_write()
{
    ApAttr record = ap_attr ? *ap_attr : DEFAULTS;
    if (saves_current_volume)
        record.vol = ap_get_cur_vol();
    return record;
}

int WriteApAttr(const char *path)
{
    if (!ap_attr)
        return -1;
    ApAttr record = ap_attr_to_write();
    unsigned char out[ATTR_SIZE];
    store_le(out, record);
    // Written whole beside the old file and renamed over it, checksum
    // included: a power cut leaves the old settings or the new ones.
    if (save_sealed_file(path, out, sizeof out) != 0) {
        puts("Create the file or open the file fail,when write file!");
        return -1;
    }
    ap_attr->vol = record.vol;
    return ATTR_SIZE;
}

int get_ap_playmode()
{
    return ap_attr ? ap_attr->playmode : DEFAULTS.playmode;
}

int get_ap_effect()
{
    return ap_attr ? ap_attr->effect : DEFAULTS.effect;
}

int get_ap_eq()
{
    return ap_attr ? ap_attr->eq : DEFAULTS.eq;
}

void set_ap_eq(int index)
{
    if (ap_attr)
        ap_attr->eq = index;
}

void set_ap_playmode(int mode)
{
    if (ap_attr)
        ap_attr->playmode = mode;
}
