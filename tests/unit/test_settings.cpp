/*
 * Exercises the launcher settings reader by writing a settings file into a fresh TestBoard,
 * running sys_init or get_sys_language with stdout captured, and comparing the getters and the
 * printed text with expected values. The settings and the selected program are global state, so a
 * test selects its program before sys_init and goes back to PROGRAM_NONE at its end. Tables of
 * cases drive the larger tests. write_launcher_settings supplies a file together with its matching
 * checksum, while board.write changes one file alone, which is how mismatches are built.
 */
#include "program.h"
#include "regular_file.h"
#include "sealed_files.h"
#include "settings.h"
#include "special_files.h"
#include "test_board.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

const char *const DMENU = LAUNCHER_SETTINGS;
const char *const DMENU_CRC = LAUNCHER_SETTINGS_CRC;

// The channels are ints so that a failure prints numbers; the 8-bit fields of SDL_Color would
// stream as characters.
struct Colour {
    int r, g, b;
};

// Copies the channels out, so a comparison does not hold a pointer into the settings. The getter's
// result is used without a null check: it must give a colour even while sys_text_color is null.
Colour text_colour()
{
    SDL_Color *c = get_sys_text_color();
    return {c->r, c->g, c->b};
}

bool operator==(const Colour &a, const Colour &b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// GoogleTest picks this up through the type's namespace and uses it to print both colours when
// EXPECT_EQ fails.
std::ostream &operator<<(std::ostream &o, const Colour &c)
{
    return o << "(" << c.r << "," << c.g << "," << c.b << ")";
}

const Colour GREEN = {0, 255, 0};

void expect_defaults()
{
    EXPECT_STREQ(get_sys_background_dir(), "/usr/local/dmenu/wallpapers/wallp.png");
    EXPECT_STREQ(get_sys_sound_dir(), "usr/local/dmenu/resources/sounds/s2");
    EXPECT_EQ(get_sys_bklight(), 60);
    EXPECT_EQ(get_sys_bklight_time(), 60000);
    EXPECT_EQ(get_sys_volume(), 60);
    // A null pointer together with green shows that the default comes from the getter and not from
    // a stored colour.
    EXPECT_EQ(sys_text_color, nullptr);
    EXPECT_EQ(text_colour(), GREEN);
}

// Each value differs from its default, for example 80 against 60 and orange against green, so a
// setting that was not read cannot pass unnoticed.
const char *const FULL_FILE =
    "[Theme] \"zova_en\"\n"
    "Background = \"/usr/local/dmenu/wallpapers/blue.png\"\n"
    "Sound = \"/usr/local/dmenu/resources/sounds/s1\"\n"
    "Bright = 80\n"
    "DimmerDelay = 30\n"
    "FontColor = \"#FF8000\"\n"
    "SndVol = 75";  // the last line has no "\n"

// A settings file of `size` bytes whose last line is `last`.
std::string padded_to(size_t size, const std::string &last)
{
    // The first line takes 18 bytes. With "SndVol = 33" (11 bytes) and one "\n", the filler is
    // size - 30, which makes the total exactly size. A size too small for these parts would wrap
    // the unsigned subtraction.
    std::string text = "[Theme] \"zova_en\"\n";
    text += std::string(size - text.size() - last.size() - 1, 'x') + "\n" + last;
    return text;
}

}  // namespace

// Both "[Theme] " and "Theme = " are 8 bytes long, so the opening quote lands at byte 8 in either
// form. Chinese is also the fallback for a word that is not recognised.
TEST(Settings, LanguageFromTheThemeWordAtByteEight)
{
    struct Case {
        std::string first_line;
        int language;
    } cases[] = {
        {"[Theme] \"zova\"\n", LANG_CHINESE},
        {"[Theme] \"zova_en\"\n", LANG_ENGLISH},
        {"[Theme] \"zova_jap\"\n", LANG_JAPANESE},
        {"[Theme] \"zova_spain\"\n", LANG_SPANISH},
        {"Theme = \"zova_rus\"\nBright = 80\n", LANG_RUSSIAN},
        {"Theme = \"zova_rus\"", LANG_RUSSIAN},          // no "\n" at all
        {"Theme = \"zova_rus\"\r\n", LANG_CHINESE},      // "\r" is part of the word
        {"Theme = zova_rus\n", LANG_CHINESE},            // without its quotes
        {"Theme = \"Zova_rus\"\n", LANG_CHINESE},        // case counts
        {"Theme = \"zova_russia\"\n", LANG_CHINESE},     // whole word only
        {"Theme =  \"zova_rus\"\n", LANG_CHINESE},       // starts at byte 9
        {"Theme\n", LANG_CHINESE},
        {"", LANG_CHINESE},
        {std::string(120, ' ') + "\"zova_rus\"\n", LANG_CHINESE},  // beyond 128 bytes
    };
    for (const Case &c : cases) {
        TestBoard board;
        write_launcher_settings(board, c.first_line);
        int language = -1;
        // captured_stdout returns the printed text, so the language has to leave the lambda by
        // reference.
        captured_stdout([&] { language = get_sys_language(); });
        EXPECT_EQ(language, c.language) << c.first_line;
    }
}

TEST(Settings, LanguageIsChineseWhenTheFileFailsItsCheck)
{
    TestBoard board;
    int language = -1;
    // With no settings file the fallback is silent, unlike the checksum mismatch below, which
    // prints an error.
    std::string out = captured_stdout([&] { language = get_sys_language(); });
    EXPECT_EQ(language, LANG_CHINESE);
    EXPECT_EQ(out, "");

    // The two texts have the same length, so the file size cannot give the change away. The result
    // must be neither Russian nor Japanese.
    write_launcher_settings(board, "Theme = \"zova_rus\"\n");
    board.write(DMENU, "Theme = \"zova_jap\"\n");  // changed after its checksum
    out = captured_stdout([&] { language = get_sys_language(); });
    EXPECT_EQ(language, LANG_CHINESE);
    EXPECT_NE(out.find("DMENU CRC ERROR!\n"), std::string::npos) << out;
}

TEST(Settings, EverySettingFromALauncherFile)
{
    program_select(PROGRAM_TUNOVA);
    TestBoard board;
    write_launcher_settings(board, FULL_FILE);
    std::string out = captured_stdout(sys_init);
    // len_y is the file length plus 4. This program prints nothing when it parses the colour, so
    // these two lines are the whole output.
    EXPECT_EQ(out, "len_z  = 0 len_y = " + std::to_string(strlen(FULL_FILE) + 4) + "\nDMENU CRC OK!\n");
    EXPECT_STREQ(get_sys_background_dir(), "/usr/local/dmenu/wallpapers/blue.png");
    EXPECT_STREQ(get_sys_sound_dir(), "/usr/local/dmenu/resources/sounds/s1");
    EXPECT_EQ(get_sys_bklight(), 80);
    // The file gives seconds and the getter milliseconds: 30 becomes 30000.
    EXPECT_EQ(get_sys_bklight_time(), 30000);
    EXPECT_EQ(get_sys_volume(), 75);
    EXPECT_EQ(text_colour(), (Colour{255, 128, 0}));
    EXPECT_EQ(get_sys_text_color()->unused, 0);
    program_select(PROGRAM_NONE);
}

// The number cases agree with converting the text after the line's last space: "Bright = 80 "
// leaves nothing there and gives 0, and "Bright =80" leaves "=80", also 0. Paths start at the
// first slash.
TEST(Settings, HowEachLineIsRead)
{
    program_select(PROGRAM_TUNOVA);
    const std::string long_path = "/" + std::string(400, 'p');
    struct Case {
        const char *name;
        // A std::string keeps the embedded NUL. The count of 25 in that case covers "SndVol = 40"
        // (11), the NUL, " 9\n" (3) and "Bright = 7" (10). If the NUL did not end the line, the
        // volume would be 9.
        std::string text;
        int bright, dimmer_ms, volume;
        // An empty string stands for the default path.
        std::string background, sound;
    } cases[] = {
        {"never dim", "DimmerDelay = 0\n", 60, 0, 60, "", ""},
        {"no space before the number", "Bright =80\n", 0, 60000, 60, "", ""},
        {"space after the number", "Bright = 80 \n", 0, 60000, 60, "", ""},
        {"sign and trailing text", "Bright = -5x\nSndVol = 40\r\n", -5, 60000, 40, "", ""},
        {"last occurrence wins", "Bright = 10\nSndVol = 20\nBright = 30\n", 30, 60000, 20, "", ""},
        {"first key of the table wins on a line", "Bright = 5 Sound = \"/snd/s3\"\n", 60, 60000, 60, "",
         "/snd/s3"},
        {"key anywhere in the line", "  xxSndVol = 33\n", 60, 60000, 33, "", ""},
        {"background without a slash", "Background = \"wallp.png\"\n", 60, 60000, 60, "", ""},
        {"background keeps all but the last character", "Background = /w/a.png\r\n", 60, 60000, 60, "/w/a.png",
         ""},
        {"sound without a closing quote", "Sound = \"/snd/s4\n", 60, 60000, 60, "", "/snd/s4"},
        {"sound stops at the last quote", "Sound = \"/snd/s\"5\"\n", 60, 60000, 60, "", "/snd/s\"5"},
        {"overlong path is cut to the field", "Background = \"" + long_path + "\"\n", 60, 60000, 60,
         long_path.substr(0, 255), ""},
        {"unknown keys and blank lines", "\n\nVolume = 3\nbright = 4\n\n", 60, 60000, 60, "", ""},
        {"NUL ends a line", std::string("SndVol = 40\0 9\nBright = 7", 25), 7, 60000, 40, "", ""},
        {"a file of the most that is read", padded_to(OUTSIDE_FILE_LIMIT, "SndVol = 33"), 60, 60000, 33, "",
         ""},
    };
    for (const Case &c : cases) {
        TestBoard board;
        write_launcher_settings(board, c.text);
        // No program_select runs between cases, so sys_init itself must drop the values of the
        // previous case.
        captured_stdout(sys_init);
        EXPECT_EQ(get_sys_bklight(), c.bright) << c.name;
        EXPECT_EQ(get_sys_bklight_time(), c.dimmer_ms) << c.name;
        EXPECT_EQ(get_sys_volume(), c.volume) << c.name;
        // The conditional yields a std::string, so the characters are compared and not two
        // pointers.
        EXPECT_EQ(get_sys_background_dir(),
                  c.background.empty() ? "/usr/local/dmenu/wallpapers/wallp.png" : c.background)
            << c.name;
        EXPECT_EQ(get_sys_sound_dir(), c.sound.empty() ? "usr/local/dmenu/resources/sounds/s2" : c.sound)
            << c.name;
    }
    program_select(PROGRAM_NONE);
}

TEST(Settings, ColourFormats)
{
    // Values keep their low 8 bits: 300 becomes 44 and 256 becomes 0. A decimal number takes at
    // most three digits, so "1234,5,6" gives 123 and stops at the 4. "#FFF" splits into FF and F,
    // giving 255 and 15. Channels that are not reached stay 0.
    struct Case {
        const char *text;
        Colour colour;
    } cases[] = {
        {"#00FF00\"", {0, 255, 0}},   {"(0,255,0)\"", {0, 255, 0}}, {"0,255,0\"", {0, 255, 0}},
        {"#FFF\"", {255, 15, 0}},     {"#ff8000", {255, 128, 0}},   {"300,256,1", {44, 0, 1}},
        {"1234,5,6", {123, 0, 0}},    {"(1, 2)", {1, 2, 0}},        {"red", {0, 0, 0}},
        {"", {0, 0, 0}},
    };
    for (const Case &c : cases) {
        SDL_Color *got = parse_color_string(c.text);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ((Colour{got->r, got->g, got->b}), c.colour) << c.text;
        EXPECT_EQ(got->unused, 0) << c.text;
        // The caller owns the returned colour, even for text that holds no colour.
        free(got);
    }
}

TEST(Settings, FontColorLines)
{
    program_select(PROGRAM_TUNOVA);
    struct Case {
        std::string text;
        Colour colour;
        // The message appears when a value has no quote. Such a line leaves the colour as it was:
        // green if none was set, or the one from an earlier line.
        bool says_no_colour;
    } cases[] = {
        {"FontColor = \"(0,255,0)\"\n", {0, 255, 0}, false},
        {"FontColor = \"10,20,30\"", {10, 20, 30}, false},
        {"FontColor = \"#FFFFFF\"\nFontColor = \"#010203\"\n", {1, 2, 3}, false},
        {"FontColor = #FFFFFF\n", GREEN, true},
        {"FontColor = \"#0000FF\"\nFontColor = none\n", {0, 0, 255}, true},
    };
    for (const Case &c : cases) {
        TestBoard board;
        write_launcher_settings(board, c.text);
        std::string out = captured_stdout(sys_init);
        EXPECT_EQ(text_colour(), c.colour) << c.text;
        EXPECT_EQ(out.find(" text color str cache_str1 is NULL!\n") != std::string::npos, c.says_no_colour)
            << c.text;
    }
    program_select(PROGRAM_NONE);
}

TEST(Settings, DefaultsWhenTheFileCannotBeUsed)
{
    struct Case {
        std::string name;
        // "-" means no settings file at all, while "" is a file that exists but is empty.
        std::string text;
        std::string crc;  // "" for a matching checksum file, "-" for none
        const char *special_at = nullptr;  // where a special file replaces the file
        Special special = Special::fifo;
    };
    std::vector<Case> cases = {
        {"no file", "-", "-"},
        {"empty file", "", ""},
        {"damaged file", std::string(FULL_FILE) + "\n", le32(0x12345678)},
        {"short checksum file", FULL_FILE, "ab"},
        {"no checksum file", FULL_FILE, "-"},
        // Sealed, but one byte more than is ever read.
        {"file past the bound", padded_to(OUTSIDE_FILE_LIMIT + 1, "SndVol = 33"), ""},
    };
    // Adds two cases for each special kind, one at the settings path and one at the checksum path.
    for (const char *at : {DMENU, DMENU_CRC})
        for (Special kind : EVERY_SPECIAL)
            cases.push_back({std::string(special_name(kind)) + " at " + at, FULL_FILE, "", at, kind});
    program_select(PROGRAM_FM_RADIO);
    for (const Case &c : cases) {
        TestBoard board;
        // Settings from an earlier reading must not survive.
        write_launcher_settings(board, FULL_FILE);
        captured_stdout(sys_init);
        // Proves that a colour was loaded, so the null check in expect_defaults shows it was
        // cleared.
        ASSERT_NE(sys_text_color, nullptr);
        board.remove(DMENU);
        board.remove(DMENU_CRC);
        if (c.text != "-") {
            write_launcher_settings(board, c.text);
            // An empty crc keeps the checksum just written by write_launcher_settings.
            if (c.crc == "-")
                board.remove(DMENU_CRC);
            else if (!c.crc.empty())
                board.write(DMENU_CRC, c.crc);
        }
        // Declared outside the if so that the special file lasts through both reads, and after the
        // board so that it is destroyed first.
        std::optional<SpecialFile> special;
        if (c.special_at)
            special.emplace(board, c.special_at, c.special, FULL_FILE);
        // expect_defaults reports its own lines, so the trace is needed to name the failing case.
        SCOPED_TRACE(c.name);
        // Stays in scope for both reads, since opening a fifo for reading can wait for a writer
        // without end.
        ReadDeadline deadline;
        captured_stdout(sys_init);
        expect_defaults();
        int language = -1;
        captured_stdout([&] { language = get_sys_language(); });
        EXPECT_EQ(language, LANG_CHINESE);
    }
    program_select(PROGRAM_NONE);
    expect_defaults();
}

TEST(Settings, ProgramChoiceResetsTheSettings)
{
    program_select(PROGRAM_TUNOVA);
    TestBoard board;
    write_launcher_settings(board, FULL_FILE);
    captured_stdout(sys_init);
    // Without a loaded value the defaults below would prove nothing. No sys_init follows, so
    // program_select alone must reset the settings.
    ASSERT_EQ(get_sys_volume(), 75);
    program_select(PROGRAM_TUNOVA_SET);
    expect_defaults();
    program_select(PROGRAM_NONE);
}

TEST(Settings, MenuProgramsAnnounceEachColour)
{
    // Two colour lines call for two announcements, and the later colour wins. The Bright line
    // between them must print nothing.
    const std::string text = "FontColor = \"#102030\"\nBright = 9\nFontColor = \"(1,2,3)\"\n";
    const std::string check = "len_z  = 0 len_y = " + std::to_string(text.size() + 4) + "\nDMENU CRC OK!\n";
    struct Case {
        ProgramId program;
        std::string out;
    } cases[] = {
        {PROGRAM_TUNOVA, check},
        {PROGRAM_TUNOVA_SET, check + "parse color string!\nparse color string!\n"},
        {PROGRAM_FM_RADIO, check + "parse color string!\nparse color string!\n"},
        {PROGRAM_FM_SETTINGS, check + "parse color string!\nparse color string!\n"},
    };
    for (const Case &c : cases) {
        program_select(c.program);
        TestBoard board;
        write_launcher_settings(board, text);
        EXPECT_EQ(captured_stdout(sys_init), c.out) << c.program;
        EXPECT_EQ(text_colour(), (Colour{1, 2, 3})) << c.program;
    }
    program_select(PROGRAM_NONE);
}

TEST(Settings, VideoSettingsReadUncheckedAndReportEachSetting)
{
    program_select(PROGRAM_VIDSET);
    TestBoard board;
    // No checksum file at all: this program does not check.
    board.write(DMENU,
                "[Theme] \"zova_en\"\n"
                "Background = \"/a/b.png\"\n"
                "Sound = \"/s/s1\"\n"
                "Bright = 70\n"
                "DimmerDelay = 20\n"
                "FontColor = \"#102030\"\n"
                "FontColor = none\n"
                "SndVol = 40");
    // Reports follow the order of the lines in the file. The delay is printed in seconds though it
    // is stored in milliseconds. "FontColor = none" keeps the earlier colour, so 16, 32, 48 (hex
    // 10, 20, 30) is printed twice.
    EXPECT_EQ(captured_stdout(sys_init),
              "bkground dir is /a/b.png\n"
              "sound dir is /s/s1\n"
              "sys bklight level is 70\n"
              "sys bklight time is 20\n"
              "parse color string!\n"
              "sys_text_color.r = 16 sys_text_color.g = 32 sys_text_color.b = 48\n"
              " text color str cache_str1 is NULL!\n"
              "sys_text_color.r = 16 sys_text_color.g = 32 sys_text_color.b = 48\n"
              "tmp_buf is NULL!\n"
              "sys  vol  is  40\n");
    EXPECT_EQ(get_sys_volume(), 40);
    EXPECT_EQ(get_sys_bklight_time(), 20000);
    EXPECT_TRUE(board.exists(DMENU));

    // A colour line before any colour is set reports nothing about it.
    board.write(DMENU, "FontColor = none\n");
    // The missing colour line also shows that the second sys_init forgot the colour of the first.
    EXPECT_EQ(captured_stdout(sys_init), " text color str cache_str1 is NULL!\ntmp_buf is NULL!\n");
    program_select(PROGRAM_NONE);
}

TEST(Settings, GarbageNeverBreaksTheReader)
{
    // This program does not check the file, so the bytes reach the line reader without a checksum.
    program_select(PROGRAM_VIDSET);
    TestBoard board;
    std::string bytes;
    // A fixed formula gives the same bytes on each run, so a failure can be repeated.
    for (int i = 0; i < 3000; ++i)
        bytes += char((i * 7919 + i / 3) & 0xFF);
    bytes += "Background =\nSound =\nFontColor =\"\nBright = 99999999999999999999\nDimmerDelay = 9999999\n/\"";
    board.write(DMENU, bytes);
    captured_stdout(sys_init);
    // The number is too large even for 64 bits and must stop at the int maximum. The delay fits as
    // seconds, but 9999999 * 1000 exceeds 2147483647, so the product is capped too.
    EXPECT_EQ(get_sys_bklight(), INT32_MAX);
    EXPECT_EQ(get_sys_bklight_time(), INT32_MAX);  // the milliseconds do not wrap
    program_select(PROGRAM_NONE);
}
