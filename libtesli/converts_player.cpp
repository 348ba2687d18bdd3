// Text encodings, the audio player's reduced form: the four Big5 and GB18030
// two-byte tables from the program's own table folder, loaded all at once,
// and a bounded UTF-8 encoder for the screen.
#include "tesli/converts.h"

#include "converts_core_internal.h"
#include "program.h"
#include "regular_file.h"

namespace tesli::converts {

namespace {

// The GBK subset.
CodeTable unicode_gb18030_tbl{"unicode_gb18030_tbl.bin", 21791, 4, Index::none, nullptr, nullptr};

const LoadStep kLoadOrder[] = {
    {&big5_unicode_tbl, 0x001, 31},
    {&unicode_big5_tbl, 0x002, 45},
    {&gb18030_unicode_tbl, 0x004, 59},
    {&unicode_gb18030_tbl, 0x008, 73},
};

// The player's own folder, unless the program has chosen another; every
// program_select goes back to it.
constexpr const char *kPlayerTables = "/usr/local/apps/tunova/table/";
const char *table_dir = kPlayerTables;
const ProgramReset reset_table_dir{[] { table_dir = kPlayerTables; }};

FILE *open_table(const char *file)
{
    char path[256];
    if (!table_path(path, table_dir, file))
        return nullptr;
    return fopen_regular_file(path);
}

const TableSet kTables{kLoadOrder, sizeof kLoadOrder / sizeof kLoadOrder[0], open_table};

}  // namespace

}  // namespace tesli::converts

using namespace tesli::converts;

int convert_init(void)
{
    convert_uninit();
    return load_tables(kTables, 0x00F);
}

int convert_init_decoding(void)
{
    convert_uninit();
    return load_tables(kTables, 0x005);
}

void convert_set_table_dir(const char *dir) { table_dir = dir ? dir : kPlayerTables; }

void convert_uninit(void) { free_tables(kTables); }

uint16_t UnicodeToGb18030(uint16_t unicode) { return encode_gb18030_two_byte(unicode_gb18030_tbl, unicode); }

int big5_to_unicode(uint8_t *src, uint16_t *dest, int dest_len)
{
    return convert_pairs(src, dest, dest_len, big5);
}

// No four-byte table: a four-byte code is a space.
int gb18030_to_unicode(uint8_t *src, uint16_t *dest, int dest_len)
{
    return convert_gb18030(src, dest, dest_len, [](uint32_t) -> uint16_t { return 0x0020; });
}

int unicode_to_utf8(uint16_t *src, char *buf, int len)
{
    return encode_utf8_string(src, reinterpret_cast<uint8_t *>(buf), len);
}
