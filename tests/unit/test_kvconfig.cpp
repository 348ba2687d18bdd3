/*
 * Exercises a table of key and value pairs: parsing it from text, its size limits, lookup, and
 * moving it to and from a file. The tests fill a Table and compare it through pairs_of with the
 * pairs expected, order included. Where files matter, a TestBoard holds them under the device path
 * that the tested functions are given. Failures show in two ways, as a negative return value and
 * as a line on standard output, so the file tests capture the output and check both.
 */
#include "kvconfig.h"
#include "regular_file.h"
#include "special_files.h"
#include "test_board.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Copies the table into strings, so that tests compare contents rather than pointers, in table
// order. A freed table, whose count is -1, gives no pairs.
Pairs pairs_of(const config_file_struct &cf)
{
    Pairs p;
    for (int i = 0; i < cf.count; i++)
        p.emplace_back(cf.keys[i], cf.values[i]);
    return p;
}

// A table that frees itself at the end of a test.
struct Table {
    config_file_struct cf;
    Table() { cfg_init_config_file_struct(&cf); }
    ~Table() { cfg_free_config_file_struct(&cf); }
    void parse(const std::string &text) { cfg_parse_config_text(&cf, text.data(), text.size()); }
};

// Both the board and the functions under test take this same device path, so a file written
// through the board is the one they open.
const char *const CONF = "/usr/etc/mplayer/vidset.conf";

}  // namespace

TEST(KvConfig, ParsesPairsByTheFileRules)
{
    // A key ends at a blank or a line end, and what follows is skipped up to the next equals sign,
    // even across lines: "word\na = b" loses "a" and gives "word" the value "b". A # starts a
    // comment only where a key could start, so "k#1=v#2 # no comment" keeps every #.
    struct Case {
        const char *name;
        std::string text;
        Pairs expected;
    } cases[] = {
        {"blanks around the equals sign", "Volume = 45\n", {{"Volume", "45"}}},
        {"trailing blanks stay in the value", "a=b  \n", {{"a", "b  "}}},
        {"comments and empty lines are skipped", "# top\n\nx=1\n\n\n   # x=2\ny=2", {{"x", "1"}, {"y", "2"}}},
        {"a key seen again keeps its place", "a=1\nb=2\na=3\n", {{"a", "3"}, {"b", "2"}}},
        {"a word without = takes the next value", "word\na = b\n", {{"word", "b"}}},
        {"CR LF line ends", "x = 1\r\ny=2\r\n\r\n", {{"x", "1"}, {"y", "2"}}},
        {"# inside a key or a value", "k#1=v#2 # no comment\n", {{"k#1", "v#2 # no comment"}}},
        {"= inside a value", "url=a=b\n", {{"url", "a=b"}}},
        {"empty values", "a=\nb=\t \n", {{"a", ""}, {"b", ""}}},
        {"tabs after =, indented key", " \t key=\t\tv\n", {{"key", "v"}}},
        {"an empty key is ignored", "=x\nb=2\n", {{"b", "2"}}},
        {"a last word without = is dropped", "a=1\nword", {{"a", "1"}}},
        {"nothing but blanks and comments", " \r\n\t# only\n", {}},
    };
    for (const Case &c : cases) {
        // A new table for each case, since parsing adds to what a table already holds.
        Table t;
        t.parse(c.text);
        EXPECT_EQ(pairs_of(t.cf), c.expected) << c.name;
    }
}

TEST(KvConfig, CutsOverLongKeysAndValues)
{
    const std::string k254(254, 'k'), v254(254, 'v');
    // The two cuts differ. After a long key "extra more" is skipped up to the equals sign, but
    // after a long value parsing goes on at character 255, so "rest = x" becomes a pair of its
    // own.
    struct Case {
        const char *name;
        std::string text;
        Pairs expected;
    } cases[] = {
        {"long key: the rest is skipped up to =", k254 + "extra more=1\nb=2\n", {{k254, "1"}, {"b", "2"}}},
        {"long value: the rest starts the next entry", "a=" + v254 + "rest = x\n", {{"a", v254}, {"rest", "x"}}},
        {"254 characters fit whole", k254 + "=" + v254 + "\nb=2", {{k254, v254}, {"b", "2"}}},
    };
    for (const Case &c : cases) {
        Table t;
        t.parse(c.text);
        EXPECT_EQ(pairs_of(t.cf), c.expected) << c.name;
    }

    // Added directly, an over-long key is cut too and still names one pair.
    Table t;
    // The key has 258 characters. It must be cut before the search for an existing pair, or the
    // second call would add a pair instead of replacing the value.
    const std::string long_key = k254 + "tail";
    EXPECT_EQ(cfg_add_key(&t.cf, long_key.c_str(), (v254 + "tail").c_str()), 0);
    EXPECT_EQ(cfg_add_key(&t.cf, long_key.c_str(), "2"), 0);
    EXPECT_EQ(pairs_of(t.cf), (Pairs{{k254, "2"}}));
}

TEST(KvConfig, HoldsAtMost128Pairs)
{
    Table t;
    std::string text;
    // Keys k0 to k127 fill the table, so k128 and k129 find no room. The line after them shows
    // that parsing goes on past a refused pair and can still replace a value.
    for (int i = 0; i < 130; i++)
        text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    text += "k0=again\n";
    t.parse(text);
    ASSERT_EQ(t.cf.count, CFG_MAX_PAIRS);
    EXPECT_STREQ(cfg_get_key_value(t.cf, "k127"), "127");
    EXPECT_EQ(cfg_get_key_value(t.cf, "k128"), nullptr);
    EXPECT_STREQ(cfg_get_key_value(t.cf, "k0"), "again");

    // A full table refuses a new key with -1 but still takes a new value for a key it holds, in
    // the same place and without changing the count.
    EXPECT_EQ(cfg_add_key(&t.cf, "new", "x"), -1);
    EXPECT_EQ(cfg_add_key(&t.cf, "k5", "five"), 0);
    EXPECT_STREQ(t.cf.keys[5], "k5");
    EXPECT_STREQ(t.cf.values[5], "five");
    EXPECT_EQ(t.cf.count, CFG_MAX_PAIRS);
}

TEST(KvConfig, LooksKeysUpCaseSensitively)
{
    Table t;
    t.parse("Volume=45\n");
    EXPECT_STREQ(cfg_get_key_value(t.cf, "Volume"), "45");
    EXPECT_EQ(cfg_get_key_value(t.cf, "volume"), nullptr);
    // The beginning of a stored key is no match; the whole key has to be equal.
    EXPECT_EQ(cfg_get_key_value(t.cf, "Vol"), nullptr);
}

TEST(KvConfig, ReadsAFileIntoTheTable)
{
    TestBoard board;
    EXPECT_EQ(cfg_check_config_file(CONF), -1);

    Table t;
    // The table is filled before the read to show both outcomes: a failed read leaves it as it
    // was, and a good one merges the file in. "mode" is replaced in its place, "resume" is
    // appended and "kept" stays.
    cfg_add_key(&t.cf, "kept", "1");
    cfg_add_key(&t.cf, "mode", "old");
    std::string out = captured_stdout([&] { EXPECT_EQ(cfg_read_config_file(&t.cf, CONF), -2); });
    EXPECT_EQ(out, "config: Cannot open config file!\n");
    EXPECT_EQ(pairs_of(t.cf), (Pairs{{"kept", "1"}, {"mode", "old"}}));

    board.write(CONF, "# video\nmode = full\r\nresume=1\r\n");
    EXPECT_EQ(cfg_check_config_file(CONF), 0);
    out = captured_stdout([&] { EXPECT_EQ(cfg_read_config_file(&t.cf, CONF), 0); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(pairs_of(t.cf), (Pairs{{"kept", "1"}, {"mode", "full"}, {"resume", "1"}}));
}

TEST(KvConfig, SpecialOrOverLongFilesCannotBeOpened)
{
    // A valid pair, so that reading even the first line of any of these files would show as a
    // count of 1 instead of 0.
    const std::string pair = "mode = full\n";
    // No kind: a regular file one byte longer than is ever read.
    std::vector<std::optional<Special>> rows = {std::nullopt};
    rows.insert(rows.end(), std::begin(EVERY_SPECIAL), std::end(EVERY_SPECIAL));
    for (const std::optional<Special> &kind : rows) {
        SCOPED_TRACE(kind ? special_name(*kind) : "file past the bound");
        TestBoard board;
        ReadDeadline deadline;
        // Declared after the board, so it is destroyed before the board it was planted in.
        std::optional<SpecialFile> special;
        // The pair is 12 bytes, so the padding of limit + 1 - 12 line ends makes the regular file
        // exactly one byte too long.
        if (kind)
            special.emplace(board, CONF, *kind, pair);
        else
            board.write(CONF, pair + std::string(OUTSIDE_FILE_LIMIT + 1 - pair.size(), '\n'));
        // The check accepts the over-long regular file although the read below refuses it, so a
        // result of 0 does not promise that reading will work.
        EXPECT_EQ(cfg_check_config_file(CONF), kind ? -1 : 0);
        Table t;
        std::string out = captured_stdout([&] { EXPECT_EQ(cfg_read_config_file(&t.cf, CONF), -2); });
        EXPECT_EQ(out, "config: Cannot open config file!\n");
        EXPECT_EQ(t.cf.count, 0);
    }
}

TEST(KvConfig, WritesOneLinePerPairInTableOrder)
{
    TestBoard board;
    // The old text is longer than the new one, so a write that did not replace the whole file
    // would leave a tail behind.
    board.write(CONF, "stale=1\nlonger than what replaces it\n");
    Table t;
    t.parse("# comment\n\nVolume = 45\npad=b  \nVolume=46\n");
    ASSERT_EQ(cfg_write_config_file(&t.cf, CONF), 0);
    EXPECT_EQ(board.read(CONF), "Volume=46\npad=b  \n");

    // A pair longer than a 255-character line is still written whole.
    const std::string k(254, 'k'), v(254, 'v');
    // This line has 254 + 1 + 254 = 509 characters before its line end.
    cfg_add_key(&t.cf, k.c_str(), v.c_str());
    ASSERT_EQ(cfg_write_config_file(&t.cf, CONF), 0);
    EXPECT_EQ(board.read(CONF), "Volume=46\npad=b  \n" + k + "=" + v + "\n");

    // Parsing the written text must give the same table again, including the trailing blanks of
    // "pad" and the pair of greatest length.
    Table back;
    back.parse(board.read(CONF));
    EXPECT_EQ(pairs_of(back.cf), pairs_of(t.cf));
}

TEST(KvConfig, ReportsWhatCannotBeWritten)
{
    TestBoard board;
    Table t;
    t.parse("a=1234567890\nb=2\nc=3\n");

    std::string out = captured_stdout([&] { EXPECT_EQ(cfg_write_config_file(&t.cf, "/no/such/dir/x.conf"), -1); });
    EXPECT_EQ(out, "config: Failed opening /no/such/dir/x.conf for write access.\n");

    // A stream with room for the first line only: the second write fails and
    // the third pair is not tried.
    char room[16] = {};
    // The first line takes 13 of the 16 bytes, and "b=2\n" needs 4 where 3 are left.
    FILE *f = fmemopen(room, sizeof room, "w");
    ASSERT_NE(f, nullptr);
    // Without a buffer each write reaches the array at once, so the failure shows in the write
    // itself and not only at fclose. The call has to come before any output to the stream.
    setvbuf(f, nullptr, _IONBF, 0);
    out = captured_stdout([&] { EXPECT_EQ(cfg_write_config_stream(&t.cf, f), -1); });
    fclose(f);
    EXPECT_EQ(out, "config: ERROR: Failed writing configuration file.\n");
    // Only the first line is compared, because part of the second may have landed in the bytes
    // after it.
    EXPECT_EQ(std::string(room, 13), "a=1234567890\n");
    EXPECT_EQ(std::string(room).find("c="), std::string::npos);
}

TEST(KvConfig, FreeingEmptiesTheTable)
{
    // A plain struct instead of a Table, because this test makes the calls to init and free
    // itself.
    config_file_struct cf;
    cfg_init_config_file_struct(&cf);
    EXPECT_EQ(cf.count, 0);
    cfg_add_key(&cf, "a", "1");
    cfg_add_key(&cf, "b", "2");
    cfg_free_config_file_struct(&cf);
    // A count of -1 marks a freed table and tells it apart from an empty one, whose count is 0.
    EXPECT_EQ(cf.count, -1);
    // A freed table takes nothing until it is initialised again.
    EXPECT_EQ(cfg_add_key(&cf, "a", "1"), -1);
    EXPECT_EQ(cf.count, -1);
    cfg_init_config_file_struct(&cf);
    EXPECT_EQ(cfg_add_key(&cf, "a", "1"), 0);
    cfg_free_config_file_struct(&cf);
}

TEST(KvConfig, AFailedWriteLeavesTheOldFile)
{
    // A full medium, as a file-size limit of a child process: room for the
    // message, not for the table.
    TestBoard board;
    board.write(CONF, "Displaymode=REAL SIZE\n");
    Table t;
    t.parse("Displaymode=FULL SCREEN\nLastPlayPos=1\nsubtitles=" + std::string(200, 's') + "\n");
    std::string out = captured_stdout([&] {
        int status = exit_status_of([&] {
            // By default this signal ends a process that writes past its file-size limit. Ignored,
            // it lets the write fail with an error that the function can report.
            signal(SIGXFSZ, SIG_IGN);
            // The table needs 24 + 14 + 211 = 249 bytes and the message 50, so a limit of 100
            // stops only the table. The limit holds for the whole process, which is why the child
            // sets it.
            struct rlimit limit = {100, 100};
            setrlimit(RLIMIT_FSIZE, &limit);
            int result = cfg_write_config_file(&t.cf, CONF);
            // _exit does not flush the stdio buffers, so without this the message could be lost.
            fflush(nullptr);
            _exit(result == -1 ? 0 : 1);
        });
        EXPECT_EQ(status, 0) << "the failure is reported as one";
    });
    EXPECT_EQ(out, "config: ERROR: Failed writing configuration file.\n");
    EXPECT_EQ(board.read(CONF), "Displaymode=REAL SIZE\n");
    // The failed save's temporary file is gone.
    std::vector<std::string> names;
    // If the folder cannot be opened, the list of names stays empty and the comparison below
    // fails.
    if (DIR *d = opendir(board.path("/usr/etc/mplayer").c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        closedir(d);
    }
    EXPECT_EQ(names, std::vector<std::string>{"vidset.conf"});
}
