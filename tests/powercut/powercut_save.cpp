// Saves a new record over a sealed file on the board named by VX31_BOARD, the
// way the power-cut test wants it cut short:
//   powercut_save sealed|inplace|config|config-inplace PATH RECORD
// "sealed" saves through a temporary file and a rename; "inplace" rewrites the
// file where it stands and appends the checksum afterwards. "config" saves
// RECORD, key=value lines, through the key-value module; "config-inplace"
// writes them over the file where it stands.
#include "crc.h"
#include "kvconfig.h"
#include "kernel_controls.h"

#include <cstdio>
#include <cstring>

namespace {

int save_in_place(const char *path, const char *record)
{
    FILE *f = kc_fopen(path, "rb+");
    if (!f)
        return 1;
    size_t n = strlen(record);
    bool ok = kc_ftruncate(fileno(f), 0) == 0 && kc_fwrite(record, 1, n, f) == n && kc_fflush(f) == 0 &&
              kc_fsync(fileno(f)) == 0;
    fclose(f);
    if (!ok)
        return 1;
    add_crc_file(path);
    return 0;
}

int save_config(const char *path, const char *text, bool in_place)
{
    config_file_struct cf;
    cfg_init_config_file_struct(&cf);
    cfg_parse_config_text(&cf, text, strlen(text));
    int result;
    if (in_place) {
        FILE *f = kc_fopen(path, "w");
        result = f && cfg_write_config_stream(&cf, f) == 0 && kc_fsync(fileno(f)) == 0 ? 0 : -1;
        if (f)
            fclose(f);
    } else {
        result = cfg_write_config_file(&cf, path);
    }
    cfg_free_config_file_struct(&cf);
    return result == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: %s sealed|inplace|config|config-inplace PATH RECORD\n", argv[0]);
        return 2;
    }
    if (strcmp(argv[1], "sealed") == 0)
        return save_sealed_file(argv[2], argv[3], strlen(argv[3])) == 0 ? 0 : 1;
    if (strcmp(argv[1], "inplace") == 0)
        return save_in_place(argv[2], argv[3]);
    if (strcmp(argv[1], "config") == 0 || strcmp(argv[1], "config-inplace") == 0)
        return save_config(argv[2], argv[3], argv[1][6] == '-');
    fprintf(stderr, "unknown mode %s\n", argv[1]);
    return 2;
}
