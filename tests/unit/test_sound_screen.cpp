/*
 * Checks the sound, font, text and picture functions the programs share, mostly by letting them
 * work on files planted under a TestBoard root and then looking at return values, printed messages
 * and pixels. Tests that need a program's settings select the program first and only then
 * initialise, because the global screen, sdl_font and sound_effects are filled by those calls and
 * emptied again by the matching deinit. Where a function replaces one of SDL's own, the same input
 * goes through both and the results are compared row by row. The SDL state and the environment are
 * shared by the whole process, so a test that changes either puts it back before it ends.
 */
#include "event_poll.h"
#include "pictures.h"
#include "program.h"
#include "regular_file.h"
#include "settings.h"
#include "sound_screen.h"
#include "special_files.h"
#include "test_board.h"
#include "wav_header.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A path as the programs use it. The board keeps the file under its own root, so direct SDL or TTF
// calls have to go through board.path(FONT).
const char *const FONT = "/usr/share/fonts/vx31.ttf";
// A CJK-capable font of the host, copied into the board as the device font.
const char *const HOST_FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
// Relative on purpose, so it resolves against the working directory; tests write the files under
// "/" plus this and then enter the board's root. The closing "s2" is not followed by a slash and
// so becomes part of the file name, as in "s22.wav".
const char *const DEFAULT_SOUNDS = "usr/local/dmenu/resources/sounds/s2";
const SDL_Color WHITE = {255, 255, 255, 0};

// Returns void because ASSERT_TRUE leaves by a plain return. A host without the font therefore
// ends this helper, not the calling test.
void install_font(const TestBoard &board)
{
    std::ifstream in(HOST_FONT, std::ios::binary);
    ASSERT_TRUE(in) << HOST_FONT;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    board.write(FONT, bytes.str());
}

// Appends the low bytes of v, lowest first, as WAV samples need: 0x2000 in 2 bytes becomes 00 20.
// More than 4 bytes would shift a 32-bit value by its full width, which is undefined.
void put_le(std::string &s, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; i++)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A mono 16-bit 22050 Hz square wave as a WAV file, one second by default.
std::string wav_file(uint32_t samples = 22050)
{
    const uint32_t rate = 22050;
    std::string data;
    // The level flips every 50 samples, so a full wave takes 100 of them, about 220 Hz. Samples 0
    // to 49 are 0xE000, which is -8192 as a signed value, and 50 to 99 are 0x2000, which is +8192.
    for (uint32_t i = 0; i < samples; i++)
        put_le(data, (i / 50) % 2 ? 0x2000 : 0xE000, 2);
    unsigned char header[WAV_HEADER_SIZE];
    // The header is made after the samples because it carries their size in bytes: 22050 samples
    // of 2 bytes give 44100.
    pcm_wav_header(header, 1, rate, 16, uint32_t(data.size()));
    // The length is passed explicitly since the header holds zero bytes, at which a string made
    // from a bare pointer would stop.
    return std::string(reinterpret_cast<const char *>(header), sizeof header) + data;
}

// Runs the test from another directory and comes back.
class WorkingDirectory {
public:
    // Uses EXPECT rather than ASSERT, which cannot return out of a constructor.
    explicit WorkingDirectory(const std::string &dir)
    {
        char here[4096];
        EXPECT_NE(getcwd(here, sizeof here), nullptr);
        old_ = here;
        EXPECT_EQ(chdir(dir.c_str()), 0);
    }
    // Declared after the TestBoard in each test, this object is destroyed first, so the process
    // has left the board's directory by the time the board itself goes.
    ~WorkingDirectory() { EXPECT_EQ(chdir(old_.c_str()), 0); }

private:
    std::string old_;
};

// Reads one pixel of 2, 3 or 4 bytes. The bytes are copied to the start of v, which gives the
// right value on a little-endian machine. The alpha comes back in `unused`, and SDL reports 255
// there when the format has no alpha. The caller must keep x and y inside the surface.
SDL_Color pixel(SDL_Surface *s, int x, int y)
{
    Uint32 v = 0;
    int bytes = s->format->BytesPerPixel;
    memcpy(&v, static_cast<Uint8 *>(s->pixels) + y * s->pitch + x * bytes, bytes);
    SDL_Color c;
    SDL_GetRGBA(v, s->format, &c.r, &c.g, &c.b, &c.unused);
    return c;
}

// Copies whole rows with their padding, so the results compare sensibly only between surfaces of
// the same size, format and pitch.
std::vector<Uint8> pixels_of(SDL_Surface *s)
{
    const Uint8 *p = static_cast<const Uint8 *>(s->pixels);
    return std::vector<Uint8>(p, p + s->h * s->pitch);
}

// Fills with the raw pixel value 0, not with a mapped black, so an alpha channel becomes 0 as
// well. The comparisons with an all-zero vector depend on that.
void clear(SDL_Surface *s) { SDL_FillRect(s, nullptr, 0); }

// A text wider than the screen whose overhang is odd, so that halving it
// towards zero and towards minus infinity give different places.
std::string wide_text(TTF_Font *font)
{
    std::string text;
    for (int n = 0; n < 200; n++) {
        // The text runs "iWWiWW" and so on; mixing a narrow and a wide letter gives the width a
        // chance to change between odd and even as it grows.
        text += n % 3 ? "W" : "i";
        int w = 0, h = 0;
        TTF_SizeUTF8(font, text.c_str(), &w, &h);
        // The difference is negative here and the remainder keeps that sign, so it is -1 and a
        // comparison with 1 would miss it. For w = 483 the overhang is -3, which halves to -1
        // towards zero and to -2 towards minus infinity.
        if (w > SCREEN_WIDTH && (SCREEN_WIDTH - w) % 2 != 0)
            return text;
    }
    // An empty string says that none of the 200 lengths qualified; the caller asserts on it.
    return "";
}

}  // namespace

// Index n names the file n + 1, and just 1 to 3 are valid. No slash is put between directory and
// number, so "/snd" with index 1 gives "/snd2.wav".
TEST(SoundScreen, SoundPathsFollowTheDirectoryDirectly)
{
    struct Case {
        const char *dir;
        int index;
        int result;
        const char *path;
    } cases[] = {
        {"/snd/", 1, 0, "/snd/2.wav"},
        {"/snd/", 2, 0, "/snd/3.wav"},
        {"/snd/", 3, 0, "/snd/4.wav"},
        {"/snd", 1, 0, "/snd2.wav"},
        {"/snd", 3, 0, "/snd4.wav"},
        {DEFAULT_SOUNDS, 2, 0, "usr/local/dmenu/resources/sounds/s23.wav"},
        {"/snd/", 0, -1, ""},
        {"/snd/", 4, -1, ""},
        {"/snd/", 5, -1, ""},
        {"/snd/", -1, -1, ""},
    };
    for (const Case &c : cases) {
        // Starts with text in the buffer, so the rejected indexes pass only if the function itself
        // empties the path.
        char path[SOUND_PATH_SIZE] = "junk";
        EXPECT_EQ(sound_file_path(path, sizeof path, c.dir, c.index), c.result) << c.dir << " " << c.index;
        EXPECT_STREQ(path, c.path) << c.dir << " " << c.index;
    }

    // 254 characters and "2.wav" just fit; one more and no path is made,
    // without a byte written past the buffer.
    const std::string fits(254, 'd'), too_long(255, 'd');
    // The 8 bytes past the size given to the function are a guard. With 254 characters, the 5 of
    // "2.wav" and the terminator the path takes 260 bytes; with 255 it would take 261.
    char guarded[SOUND_PATH_SIZE + 8];
    memset(guarded, 'X', sizeof guarded);
    EXPECT_EQ(sound_file_path(guarded, SOUND_PATH_SIZE, fits.c_str(), 1), 0);
    EXPECT_EQ(std::string(guarded), fits + "2.wav");
    memset(guarded, 'X', sizeof guarded);
    EXPECT_EQ(sound_file_path(guarded, SOUND_PATH_SIZE, too_long.c_str(), 1), -1);
    // A path that does not fit must come out empty rather than cut short, as a shortened one could
    // name some other file.
    EXPECT_STREQ(guarded, "");
    EXPECT_EQ(std::string(guarded + SOUND_PATH_SIZE, 8), std::string(8, 'X'));
}

TEST(SoundScreen, KeySoundsLoadFromTheLaunchersSoundDirectory)
{
    // fm_settings with the built-in relative directory, vidset with an
    // absolute one from the launcher's file; "3.wav" is missing in both.
    struct Case {
        ProgramId program;
        const char *settings;  // dmenu.ini, or null for none
        const char *sound_dir;
        int rate;
    } cases[] = {
        {PROGRAM_FM_SETTINGS, nullptr, "/usr/local/dmenu/resources/sounds/s2", 22050},
        {PROGRAM_VIDSET, "xxxxxxxx\"zova_en\"\nSound = \"/snd/\"\n", "/snd/", 44100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sound_dir);
        TestBoard board;
        // Makes the relative built-in directory resolve inside the board. The case with the
        // absolute directory does not depend on it.
        WorkingDirectory at_root(board.root());
        if (c.settings)
            board.write("/usr/etc/dmenu/dmenu.ini", c.settings);
        board.write(std::string(c.sound_dir) + "2.wav", wav_file());
        board.write(std::string(c.sound_dir) + "4.wav", wav_file());
        // The ini file and the sounds are in place before the program is selected and initialised,
        // so that sys_init and sound_init find them.
        program_select(c.program);
        captured_stdout([] { sys_init(); });

        // The message says Ok although one of the three files is missing: a missing sound leaves
        // its own slot null and does not fail the start.
        EXPECT_EQ(captured_stdout(sound_init), "Sound Init Ok\n");
        int rate = 0, channels = 0;
        Uint16 format = 0;
        // Mix_QuerySpec returns how many times the device has been opened, so 1 also rules out a
        // second opening that one close would not undo.
        ASSERT_EQ(Mix_QuerySpec(&rate, &format, &channels), 1);
        EXPECT_EQ(rate, c.rate);
        EXPECT_EQ(format, AUDIO_S16LSB);
        EXPECT_EQ(channels, 2);
        // The slot number is one below the number in the file name: 2.wav is in slot 1, the
        // missing 3.wav leaves slot 2 null, and 4.wav is in slot 3.
        EXPECT_NE(sound_effects[1], nullptr);
        EXPECT_EQ(sound_effects[2], nullptr);
        EXPECT_NE(sound_effects[3], nullptr);

        EXPECT_EQ(captured_stdout([] { sound_out(1); }), "");
        // Channel -1 asks for the number of channels playing, so this finds the click wherever the
        // mixer put it. The one-second sound is long enough to be still running here.
        EXPECT_EQ(Mix_Playing(-1), 1);
        // Takes in slot 0, which has no file, slot 2, whose file is missing, and indexes outside
        // the valid range. They must all end in the same message instead of a read outside the
        // array.
        for (int empty : {0, 2, 4, 5, 6, -1})
            EXPECT_EQ(captured_stdout([&] { sound_out(empty); }), "sound effect is NULL!\n") << empty;

        EXPECT_EQ(captured_stdout(sound_deinit), "De-initializing");
        for (Mix_Chunk *chunk : sound_effects)
            EXPECT_EQ(chunk, nullptr);
        // A count of 0 shows that the device is closed, so the next case can open it at its own
        // rate.
        EXPECT_EQ(Mix_QuerySpec(&rate, &format, &channels), 0);
        SDL_Quit();
    }
}

namespace {

// Waits for keys (none come) in short rounds until `done`, at most a few
// seconds.
template <class Fn> bool while_waiting_for_keys(Fn done)
{
    // At most 300 rounds of 10 ms, so about 3 seconds before giving up. The final call of `done`
    // outside the loop decides the result, also when the last round has just made it true.
    for (int i = 0; i < 300 && !done(); ++i) {
        SDL_Event e;
        // Drops whatever event arrives and goes on polling until the round's 10 ms are over.
        while (poll_event_until(&e, SDL_GetTicks() + 10)) {
        }
    }
    return done();
}

// True for exactly one opening. A device opened twice counts as not open, which makes the tests
// fail on a missing close.
bool audio_open()
{
    int rate = 0, channels = 0;
    Uint16 format = 0;
    return Mix_QuerySpec(&rate, &format, &channels) == 1;
}

}  // namespace

TEST(SoundScreen, TheAudioDeviceIsLetGoBetweenClicksAndTheNextClickStillPlays)
{
    // SDL's disk writer plays into a file, which it starts afresh at every
    // opening of the device.
    TestBoard board;
    WorkingDirectory at_root(board.root());
    const std::string played = board.root() + "/played.raw";
    // These variables are set before sound_init, because SDL looks at them when it starts the
    // audio driver and opens the device.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", played.c_str(), 1);
    // About real time, and a click long enough to be still playing when the
    // test looks, however late a loaded machine lets it look.
    setenv("SDL_DISKAUDIODELAY", "20", 1);
    board.write(std::string("/") + DEFAULT_SOUNDS + "2.wav", wav_file(11025));  // 500 ms
    program_select(PROGRAM_TUNOVA_SET);
    captured_stdout([] { sys_init(); });
    // Video provides the event queue that while_waiting_for_keys polls, and it keeps SDL running
    // while the audio subsystem is shut down and started again.
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    // A small delay, so that the idle device is given up well within the time
    // while_waiting_for_keys allows.
    sound_set_release_delay(20);

    EXPECT_EQ(captured_stdout(sound_init), "Sound Init Ok\n");
    ASSERT_NE(sound_effects[1], nullptr);
    EXPECT_TRUE(audio_open());
    // Nothing has been played yet: the device opened by sound_init must be released as well, not
    // just one that a click has used.
    EXPECT_TRUE(while_waiting_for_keys([] { return !audio_open(); })) << "the idle device stays open";
    // Closing the mixer is not enough. The audio subsystem has to be shut down too, which WasInit
    // shows by returning no audio bit.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "SDL's audio thread still runs";

    // The first click follows the release after sound_init, the second the release after a click,
    // so reopening is checked from both states. The loaded sound must survive each release for
    // this to work.
    for (int click = 0; click < 2; ++click) {
        SCOPED_TRACE(click);
        EXPECT_EQ(captured_stdout([] { sound_out(1); }), "");
        EXPECT_TRUE(audio_open());
        EXPECT_EQ(Mix_Playing(-1), 1);
        // The square wave's high half, as 16-bit stereo frames.
        const std::string high("\x00\x20\x00\x20\x00\x20\x00\x20", 8);
        bool heard = false;
        // Looks into the file every 5 ms for up to 2 seconds, since the samples reach it from the
        // audio thread some time after sound_out has returned.
        for (int i = 0; i < 400 && !heard; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            heard = host_file(played).find(high) != std::string::npos;
        }
        EXPECT_TRUE(heard) << "the click did not reach the device";
        // Waiting for the release also lets the click finish, and the next round's reopening
        // starts the file afresh. A match there cannot come from the earlier click.
        EXPECT_TRUE(while_waiting_for_keys([] { return !audio_open(); }));
    }

    EXPECT_EQ(captured_stdout(sound_deinit), "De-initializing");
    for (Mix_Chunk *chunk : sound_effects)
        EXPECT_EQ(chunk, nullptr);
    SDL_Quit();
    // Back to the dummy driver for the tests that run later in the same process.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
}

TEST(SoundScreen, WithoutAnAudioDeviceTheProgramRunsOnSilently)
{
    TestBoard board;
    WorkingDirectory at_root(board.root());
    board.write(std::string("/") + DEFAULT_SOUNDS + "2.wav", wav_file());
    program_select(PROGRAM_TUNOVA_SET);
    // No SDL driver has this name, so opening the audio fails on any host, whether or not it has a
    // sound card.
    setenv("SDL_AUDIODRIVER", "none", 1);
    std::string out = captured_stdout(sound_init);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    // The failure is reported, but the Ok message still follows and the program goes on. The sound
    // file exists, so the empty slots below come from the missing device alone.
    EXPECT_EQ(out, "Can't initialize Sounds.Sound Init Ok\n");
    for (Mix_Chunk *chunk : sound_effects)
        EXPECT_EQ(chunk, nullptr);
    EXPECT_EQ(captured_stdout([] { sound_out(1); }), "sound effect is NULL!\n");
    // Deinit must cope with a device that was not opened and with slots that are all null.
    EXPECT_EQ(captured_stdout(sound_deinit), "De-initializing");
    SDL_Quit();
}

TEST(SoundScreen, ASecondRunWithoutAnAudioDeviceEndsCleanly)
{
    // SDL_mixer keeps its channel count after closing: halting the channels
    // of a device that this run did not open reads freed memory.
    TestBoard board;
    WorkingDirectory at_root(board.root());
    board.write(std::string("/") + DEFAULT_SOUNDS + "2.wav", wav_file());
    // Starts at a value that the final check rejects, so a run that yields no status cannot pass
    // for a clean end.
    int status = -1;
    std::string out = captured_stdout([&] {
        status = exit_status_of([] {
            program_select(PROGRAM_TUNOVA_SET);
            sound_init();
            sound_deinit();
            // The first run worked with a device and has left the mixer with its channels; from
            // here the second run cannot open one.
            setenv("SDL_AUDIODRIVER", "none", 1);
            sound_init();
            sound_out(1);
            sound_deinit();
            SDL_Quit();
        });
    });
    EXPECT_EQ(status, 0);
    // The first line is the run with sound, the second the run without. The order is fixed because
    // both write to the same captured output.
    EXPECT_EQ(out, "Sound Init Ok\nDe-initializing"
                   "Can't initialize Sounds.Sound Init Ok\nsound effect is NULL!\nDe-initializing");
}

TEST(SoundScreen, RadioKitOpensTheScreenAndTheFont)
{
    TestBoard board;
    program_select(PROGRAM_FM_RADIO);
    // Without the font the result is -1, yet the screen is already open and stays so. The caller
    // therefore still has to call sdlDeinit, which must accept a null font.
    EXPECT_EQ(sdlInit(), -1);  // no font on the board
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(sdl_font, nullptr);
    sdlDeinit();

    install_font(board);
    ASSERT_EQ(sdlInit(), 0);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->w, 480);
    EXPECT_EQ(screen->h, 272);
    EXPECT_EQ(screen->format->BitsPerPixel, 16);
    EXPECT_NE(sdl_font, nullptr);
    // The font's size cannot be read back from it, so its height is compared with that of the same
    // file opened at size 15.
    TTF_Font *size15 = TTF_OpenFont(board.path(FONT).c_str(), 15);
    ASSERT_NE(size15, nullptr);
    EXPECT_EQ(TTF_FontHeight(sdl_font), TTF_FontHeight(size15));
    TTF_CloseFont(size15);
    sdlFlipScreen();
    sdlDeinit();
    EXPECT_EQ(sdl_font, nullptr);
    // Both globals must be null again, or a later sdlInit or drawing call could work with a freed
    // surface or font.
    EXPECT_EQ(screen, nullptr);
}

TEST(SoundScreen, CentredTextStartsAtHalfTheSpareWidth)
{
    TestBoard board;
    install_font(board);
    program_select(PROGRAM_FM_RADIO);
    ASSERT_EQ(sdlInit(), 0);

    const std::string wide = wide_text(sdl_font);
    ASSERT_FALSE(wide.empty());
    for (const std::string &text : {std::string("Hi"), std::string("Auto search 87.5 MHz"), wide}) {
        int w = 0, h = 0;
        ASSERT_EQ(TTF_SizeUTF8(sdl_font, text.c_str(), &w, &h), 0);
        clear(screen);
        // The reference is drawn at a place worked out here, where C++ division rounds towards
        // zero: a text 483 wide starts at -1. One column of difference in the tested function
        // changes the pixels.
        ASSERT_EQ(sdlDrawText((480 - w) / 2, 100, text.c_str(), &WHITE), 0);
        const std::vector<Uint8> expected = pixels_of(screen);
        // Makes sure that something was drawn, as two blank screens would compare equal too.
        ASSERT_NE(expected, std::vector<Uint8>(expected.size(), 0)) << text;
        // The given x must have no effect: left edge, middle and a place off the screen all have
        // to give the same centred picture.
        for (int x : {0, 300, -50}) {
            clear(screen);
            ASSERT_EQ(sdlDrawText_alignment(x, 100, text.c_str(), &WHITE), 0);
            EXPECT_EQ(pixels_of(screen), expected) << text << " from x " << x;
        }
    }
    EXPECT_EQ(sdlDrawText(0, 0, nullptr, &WHITE), -1);
    sdlDeinit();
}

TEST(SoundScreen, PicturesAreConvertedToTheDisplayFormat)
{
    TestBoard board;
    install_font(board);
    program_select(PROGRAM_FM_RADIO);
    ASSERT_EQ(sdlInit(), 0);

    const std::string red = "/usr/local/apps/fm/resource/fm/red.bmp";
    // The empty file is written first so that its directory exists on the board; SDL_SaveBMP opens
    // a file but makes no directories.
    board.write(red, "");
    SDL_Surface *source = create_surface(4, 3, 24, 0xFF0000, -1);
    ASSERT_EQ(SDL_SaveBMP(source, board.path(red).c_str()), 0);
    SDL_FreeSurface(source);

    // The second argument chooses the conversion: 0 gives the screen's own depth, 1 a format with
    // an alpha channel.
    SDL_Surface *plain = DebugIMGLoad(red.c_str(), 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->format->BitsPerPixel, screen->format->BitsPerPixel);
    EXPECT_EQ(plain->w, 4);
    SDL_FreeSurface(plain);
    SDL_Surface *with_alpha = DebugIMGLoad(red.c_str(), 1);
    ASSERT_NE(with_alpha, nullptr);
    EXPECT_NE(with_alpha->format->Amask, 0u);
    SDL_FreeSurface(with_alpha);

    clear(screen);
    EXPECT_EQ(sdlDrawPicture(10, 20, red.c_str(), 0), 0);
    // The picture is 4 x 3 and drawn at (10, 20), so it covers columns 10 to 13 and rows 20 to 22.
    // (13, 22) is its last pixel, while (14, 20) and (10, 23) lie just outside and must still be
    // black.
    EXPECT_EQ(pixel(screen, 10, 20).r, 255);
    EXPECT_EQ(pixel(screen, 13, 22).r, 255);
    EXPECT_EQ(pixel(screen, 14, 20).r, 0);
    EXPECT_EQ(pixel(screen, 10, 23).r, 0);

    SDL_Surface *player = load_image(red.c_str());
    ASSERT_NE(player, nullptr);
    EXPECT_NE(player->format->Amask, 0u);
    SDL_FreeSurface(player);

    const char *missing = "/usr/local/apps/fm/resource/fm/none.png";
    std::string out = captured_stdout([&] {
        EXPECT_EQ(DebugIMGLoad(missing, 1), nullptr);
        EXPECT_EQ(sdlDrawPicture(0, 0, missing, 0), -1);
    });
    // One message for each of the two calls: sdlDrawPicture loads through the same path and must
    // not report the failure a second time.
    EXPECT_EQ(out, std::string("Failed to load ") + missing + "\nFailed to load " + missing + "\n");
    // Whatever else is planted at a picture's or the font's path is no file.
    for (Special kind : EVERY_SPECIAL) {
        SCOPED_TRACE(special_name(kind));
        ReadDeadline deadline;
        // The planted file is given the bytes of a picture that loads, and the font below those of
        // a good font, so a refusal is about the kind of file and not about its content.
        SpecialFile picture(board, missing, kind, board.read(red));
        out = captured_stdout([&] { EXPECT_EQ(DebugIMGLoad(missing, 1), nullptr); });
        EXPECT_EQ(out, std::string("Failed to load ") + missing + "\n");
        SpecialFile font(board, "/usr/share/fonts/other.ttf", kind, board.read(FONT));
        EXPECT_EQ(load_font("/usr/share/fonts/other.ttf", 15), nullptr);
    }
    sdlDeinit();

    // Both music programs go on without the picture.
    for (ProgramId program : {PROGRAM_TUNOVA, PROGRAM_TUNOVA_SET}) {
        // The same load_image words its message differently for these programs than the text
        // expected for the radio above, so the program has to be selected before the call.
        program_select(program);
        out = captured_stdout([&] { EXPECT_EQ(load_image(missing), nullptr); });
        EXPECT_EQ(out, std::string("failed load to ") + missing + "\n");
    }
}

TEST(SoundScreen, APictureLoadsTheSameWhetherReadWholeOrAsAStreamPastTheBound)
{
    TestBoard board;
    // A BMP of 800 x 480 (24 bits) is over the whole-file bound of 1 MiB; a
    // 40 x 20 one is under it.
    for (int w : {40, 800}) {
        SCOPED_TRACE(w);
        // As 24-bit pixels the small picture takes 40 * 20 * 3 = 2400 bytes and the large one 800
        // * 480 * 3 = 1152000, against a bound of 1048576.
        const int h = w == 40 ? 20 : 480;
        const std::string path = "/usr/local/apps/fm/resource/fm/big.bmp";
        board.write(path, "");
        SDL_Surface *source = create_surface(w, h, 32, 0x000000, -1);
        ASSERT_NE(source, nullptr);
        // Neighbours differ by 7 and rows by 131, so a shifted, swapped or missing part of the
        // file would change the pixels. The pitch is in bytes and is divided by 4 to count 32-bit
        // pixels.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                static_cast<Uint32 *>(source->pixels)[y * source->pitch / 4 + x] = Uint32(x * 7 + y * 131);
        ASSERT_EQ(SDL_SaveBMP(source, board.path(path).c_str()), 0);
        // Confirms that each width really lies on its own side of the bound; otherwise both rounds
        // could take the same way of reading.
        EXPECT_EQ(board.read(path).size() > OUTSIDE_FILE_LIMIT, w == 800);
        SDL_Surface *loaded = load_picture_file(path.c_str());
        // The reference is read by SDL itself straight from the host path, without the function
        // under test.
        SDL_Surface *expected = SDL_LoadBMP(board.path(path).c_str());
        ASSERT_NE(loaded, nullptr);
        ASSERT_NE(expected, nullptr);
        ASSERT_EQ(loaded->w, w);
        ASSERT_EQ(loaded->h, h);
        ASSERT_EQ(loaded->format->BitsPerPixel, expected->format->BitsPerPixel);
        // -1 means that no row differs. The sizes and depths are asserted first because the
        // comparison needs surfaces of the same shape.
        ASSERT_EQ(first_differing_row(loaded, expected), -1);
        SDL_FreeSurface(loaded);
        SDL_FreeSurface(expected);
        SDL_FreeSurface(source);
    }
}

TEST(SoundScreen, AMappedResourceReadsAsTheFileAndOnlyARegularFileMaps)
{
    TestBoard board;
    const char *const path = "/usr/share/fonts/mapped.ttf";
    const std::string bytes = "0123456789abcdef";
    // The empty file is a case of its own: mmap refuses a length of zero, yet the result must
    // still be a usable stream that has nothing to read.
    for (const std::string &content : {bytes, std::string()}) {
        board.write(path, content);
        SDL_RWops *rw = map_resource_file(path);
        ASSERT_NE(rw, nullptr);
        // Zeroed and longer than the 16 bytes of content, so whatever is read ends as a C string.
        char got[32] = {};
        EXPECT_EQ(SDL_RWseek(rw, 4, RW_SEEK_SET), 4);
        // Asks for 32 bytes from offset 4: the full file has 12 left, and the empty one gives 0
        // although the seek before it was accepted.
        EXPECT_EQ(SDL_RWread(rw, got, 1, sizeof got), int(content.size() > 4 ? content.size() - 4 : 0));
        EXPECT_EQ(std::string(got), content.size() > 4 ? content.substr(4) : "");
        EXPECT_EQ(SDL_RWclose(rw), 0);
    }
    board.remove(path);
    EXPECT_EQ(map_resource_file(path), nullptr);
    for (Special kind : EVERY_SPECIAL) {
        SCOPED_TRACE(special_name(kind));
        ReadDeadline deadline;
        SpecialFile planted(board, path, kind, bytes);
        EXPECT_EQ(map_resource_file(path), nullptr);
    }
}

TEST(SoundScreen, QuickAlphaConversionMakesWhatSdlMakes)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    // SDL_DisplayFormatAlpha picks its result format from the current video mode, so a mode must
    // be set before the comparison.
    ASSERT_NE(SDL_SetVideoMode(480, 272, 16, SDL_SWSURFACE), nullptr);
    struct Case {
        const char *name;
        int depth;
        Uint32 r, g, b, a;
        bool colour_key;
        int surface_alpha;  // -1: no SDL_SetAlpha
    } cases[] = {
        {"a PNG's RGB", 24, 0xFF, 0xFF00, 0xFF0000, 0, false, -1},
        {"a PNG's RGBA", 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, false, -1},
        {"a text's ARGB", 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, false, -1},
        {"RGBA blended without its alpha", 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, false, 0},
        {"RGB with a colour key", 24, 0xFF, 0xFF00, 0xFF0000, 0, true, -1},
        {"RGB at half alpha", 24, 0xFF, 0xFF00, 0xFF0000, 0, false, 128},
        {"BGR", 24, 0xFF0000, 0xFF00, 0xFF, 0, false, -1},
    };
    // A fixed seed makes the random bytes the same on every run, so a failure can be repeated.
    unsigned seed = 7;
    for (const Case &c : cases) {
        // Narrow and odd widths leave padding in 24-bit rows: 7 pixels take 21 bytes in a pitch of
        // 24. A conversion that steps by width instead of pitch would drift from row to row.
        for (int w : {1, 7, 33}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(w));
            SDL_Surface *src = SDL_CreateRGBSurface(SDL_SWSURFACE, w, 5, c.depth, c.r, c.g, c.b, c.a);
            ASSERT_NE(src, nullptr);
            // Fills up to the pitch, padding included. The seed wraps as an unsigned number, and
            // the byte is taken from bit 16 upwards because the lowest bits of such a generator
            // repeat quickly.
            for (int y = 0; y < src->h; ++y)
                for (int x = 0; x < src->pitch; ++x)
                    static_cast<Uint8 *>(src->pixels)[y * src->pitch + x] = Uint8((seed = seed * 1103515245 + 12345) >> 16);
            if (c.colour_key)
                SDL_SetColorKey(src, SDL_SRCCOLORKEY, SDL_MapRGB(src->format, 1, 2, 3));
            // 0 switches blending off altogether, 128 switches it on at that strength, and -1
            // leaves the surface as it was created.
            if (c.surface_alpha >= 0)
                SDL_SetAlpha(src, c.surface_alpha ? SDL_SRCALPHA : 0, Uint8(c.surface_alpha));
            SDL_Surface *sdl = SDL_DisplayFormatAlpha(src);
            SDL_Surface *ours = display_format_alpha(src);
            ASSERT_NE(sdl, nullptr);
            ASSERT_NE(ours, nullptr);
            // The flags, the key and the surface alpha are compared along with the pixels, since
            // later blits of the converted surface act on them.
            EXPECT_EQ(ours->flags, sdl->flags);
            EXPECT_EQ(ours->w, sdl->w);
            EXPECT_EQ(ours->h, sdl->h);
            const SDL_PixelFormat &o = *ours->format, &s = *sdl->format;
            EXPECT_EQ(o.BitsPerPixel, s.BitsPerPixel);
            EXPECT_EQ(o.Rmask, s.Rmask);
            EXPECT_EQ(o.Gmask, s.Gmask);
            EXPECT_EQ(o.Bmask, s.Bmask);
            EXPECT_EQ(o.Amask, s.Amask);
            EXPECT_EQ(o.alpha, s.alpha);
            EXPECT_EQ(o.colorkey, s.colorkey);
            EXPECT_EQ(first_differing_row(ours, sdl), -1);
            SDL_FreeSurface(ours);
            SDL_FreeSurface(sdl);
            SDL_FreeSurface(src);
        }
    }
    SDL_Quit();
}

namespace {

// How the pictures of the blend test are made: each pixel's alpha, red,
// green and blue at (x, y). Alpha is the pixel's byte 3 in every layout.
using PictureRule = Uint32 (*)(int x, int y);

// Every alpha along the rows, colours that run through every value.
Uint32 gradient(int x, int y)
{
    // At (10, 2) this gives alpha 10, blue 74, green 245 and red 32 in the layout of picture_of. x
    // must stay within 0 to 255: beyond that, 255 - x turns negative and spills into the other
    // channels.
    return Uint32(x) << 24 | Uint32(y * 37 & 0xFF) << 16 | Uint32(255 - x) << 8 | Uint32((x * 3 + y) & 0xFF);
}

// Alpha in runs of each class, the pattern turned by five pixels more on
// each row so that the rows start all along it: transparent, opaque and partial
// runs of one pixel up to past two blocks of 16, partial alphas and colours
// running through their values, partial runs ending in alpha 1 or 254, next
// to the other classes.
Uint32 alpha_runs(int x, int y)
{
    static const struct {
        int alpha;  // -1: partial
        int length;
    } runs[] = {{0, 1}, {255, 1}, {-1, 1}, {0, 5}, {-1, 3}, {255, 17}, {0, 1}, {-1, 35}, {255, 2}, {0, 40},
                {-1, 2}, {255, 4}, {-1, 16}, {0, 3}, {255, 33}, {-1, 1}, {0, 16}, {255, 1}, {0, 2}, {255, 8},
                {-1, 3}};
    // The lengths add up to 195 pixels, so a row of 301 shows the whole pattern and starts on it
    // again.
    int period = 0;
    for (const auto &r : runs)
        period += r.length;
    // Finds the run by taking lengths off the position. At (3, 1) the position is 8; the first
    // four runs use up all 8, so the pixel opens the partial run of 3 and, on an odd row, gets
    // alpha 1. The next pixel is inside that run and gets 1 + 49 = 50.
    int at = (x + 5 * y) % period, alpha = 0;
    for (const auto &r : runs) {
        if (at < r.length) {
            const bool edge = at == 0 || at == r.length - 1;
            // The remainder by 254 plus 1 keeps partial alphas within 1 to 254, so they cannot
            // turn into the transparent or opaque class.
            alpha = r.alpha >= 0 ? r.alpha : edge ? (y % 2 ? 1 : 254) : 1 + (x * 11 + y * 5) % 254;
            break;
        }
        at -= r.length;
    }
    // The unsigned products wrap, which scatters the colours from pixel to pixel; the alpha then
    // replaces the top byte.
    const Uint32 colour = Uint32(x * 2654435761u + y * 40503u);
    return Uint32(alpha) << 24 | (colour >> 8 & 0xFFFFFF);
}

// Every channel of the picture at x, over a target whose channels are y
// (every_pair_target): every source value over every destination value.
Uint32 every_pair_opaque(int x, int) { return 0xFF000000u | Uint32(x) * 0x010101u; }

// Alpha stays between 1 and 254 and varies with both coordinates, while the three colour channels
// all hold x. At (10, 2) that is alpha 97 over a colour of 10 in each channel.
Uint32 every_pair_partial(int x, int y) { return Uint32(1 + (x * 7 + y * 13) % 254) << 24 | Uint32(x) * 0x010101u; }

// Returns null if the surface cannot be made, as the loop condition then skips the filling. The
// caller owns the result.
SDL_Surface *picture_of(PictureRule rule, int w, int h)
{
    SDL_Surface *p = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
    for (int y = 0; p && y < p->h; ++y)
        for (int x = 0; x < p->w; ++x)
            static_cast<Uint32 *>(p->pixels)[y * p->pitch / 4 + x] = rule(x, y);
    return p;
}

// The target's bytes over the picture placed at (0, 0): on RGB24 each byte of
// row y holds y; on RGB565 the pixel at (x, y) holds y << 8 | x, every value
// of the screen's pixel once.
void every_pair_target(SDL_Surface *t)
{
    // Rows and columns past 255 start again at 0, but a 256 x 256 picture at (0, 0) does not reach
    // them.
    for (int y = 0; y < t->h; ++y) {
        Uint8 *row = static_cast<Uint8 *>(t->pixels) + y * t->pitch;
        if (t->format->BytesPerPixel == 3)
            memset(row, y & 0xFF, size_t(t->w) * 3);
        else
            for (int x = 0; x < t->w; ++x)
                reinterpret_cast<Uint16 *>(row)[x] = Uint16((y & 0xFF) << 8 | (x & 0xFF));
    }
}

}  // namespace

TEST(SoundScreen, APictureDrawnWithItsAlphaBlendsAsSdlBlendsIt)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    SDL_Surface *display = SDL_SetVideoMode(480, 272, 16, SDL_SWSURFACE);
    ASSERT_NE(display, nullptr);
    const SDL_Rect NO_CLIP = {0, 0, 0, 0};
    // As SDL_image gives a PNG with alpha, drawn at (x, y) onto a target of
    // random bytes (every byte value) or of every_pair_target.
    struct Case {
        const char *name;
        PictureRule rule;
        int w, h, x, y;
        SDL_Rect clip;  // w 0: none
        bool surface_alpha, shown_first, every_pair;
    } cases[] = {
        {"inside", gradient, 256, 96, 10, 20, NO_CLIP, false, false, false},
        {"over the top-left corner", gradient, 256, 96, -30, -40, NO_CLIP, false, false, false},
        {"over the bottom-right corner", gradient, 256, 96, 400, 200, NO_CLIP, false, false, false},
        {"within a clip rectangle", gradient, 256, 96, 5, 5, {40, 30, 100, 50}, false, false, false},
        {"past the place's 16 bits", gradient, 256, 96, 65536 + 12, 3, NO_CLIP, false, false, false},
        {"with a surface alpha", gradient, 256, 96, 10, 20, NO_CLIP, true, false, false},
        {"after a blit onto the screen", gradient, 256, 96, 10, 20, NO_CLIP, false, true, false},
        {"alpha runs of every class in a row", alpha_runs, 301, 64, 7, 3, NO_CLIP, false, false, false},
        {"alpha runs one pixel wide", alpha_runs, 1, 40, 3, 1, NO_CLIP, false, false, false},
        {"alpha runs three pixels wide", alpha_runs, 3, 40, 0, 0, NO_CLIP, false, false, false},
        {"alpha runs a block wide", alpha_runs, 16, 60, 1, 2, NO_CLIP, false, false, false},
        {"alpha runs past a block", alpha_runs, 17, 60, 5, 9, NO_CLIP, false, false, false},
        {"alpha runs two blocks and some wide", alpha_runs, 47, 90, 9, 1, NO_CLIP, false, false, false},
        {"alpha runs cut by the left and top edges", alpha_runs, 157, 80, -13, -7, NO_CLIP, false, false, false},
        {"alpha runs cut by the right and bottom edges", alpha_runs, 157, 80, 401, 230, NO_CLIP, false, false, false},
        {"alpha runs cut by a clip rectangle", alpha_runs, 200, 90, 3, 5, {29, 11, 61, 37}, false, false, false},
        {"alpha runs clipped to one column", alpha_runs, 200, 90, 3, 5, {50, 11, 1, 37}, false, false, false},
        {"alpha runs outside the clip rectangle", alpha_runs, 200, 90, 3, 5, {300, 11, 50, 37}, false, false, false},
        {"every source value over every target value, opaque", every_pair_opaque, 256, 256, 0, 0, NO_CLIP, false,
         false, true},
        {"every source value over every target value, partly", every_pair_partial, 256, 256, 0, 0, NO_CLIP,
         false, false, true},
    };
    // The display format, SDL_image's PNG with alpha, one without, and a BMP
    // (blue in the lowest byte), which SDL draws.
    enum Source { DISPLAY, AS_LOADED, WITHOUT_ALPHA, BMP };
    const char *const SOURCE_NAMES[] = {", display format", ", as loaded", ", as loaded without alpha", ", a BMP"};
    unsigned seed = 11;
    // Each case runs for each kind of source on both target depths. The random bytes go on from
    // one run to the next, so the targets differ while the whole sequence stays repeatable.
    for (Source source : {DISPLAY, AS_LOADED, WITHOUT_ALPHA, BMP})
        for (int depth : {24, 16})
            for (const Case &c : cases) {
                SCOPED_TRACE(testing::Message() << c.name << SOURCE_NAMES[source] << ", onto " << depth << " bits");
                SDL_Surface *loaded = picture_of(c.rule, c.w, c.h);
                ASSERT_NE(loaded, nullptr);
                // For AS_LOADED both names mean the same surface, which is why the end of the loop
                // frees the picture separately only when it differs.
                SDL_Surface *picture = loaded;
                if (source == DISPLAY) {
                    picture = display_format_alpha(loaded);
                } else if (source == WITHOUT_ALPHA || source == BMP) {
                    // A single pixel is enough, as this surface just lends its format to the
                    // conversion. It can be freed right after, because the converted surface has a
                    // format of its own.
                    SDL_Surface *rgb = source == BMP
                                           ? SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 24, 0xFF0000, 0xFF00, 0xFF, 0)
                                           : create_surface(1, 1, 24, -1, -1);
                    picture = rgb ? SDL_ConvertSurface(loaded, rgb->format, SDL_SWSURFACE) : nullptr;
                    SDL_FreeSurface(rgb);
                }
                ASSERT_NE(picture, nullptr);
                // Set after the conversion, so that it applies to the surface that is actually
                // drawn.
                if (c.surface_alpha)
                    SDL_SetAlpha(picture, SDL_SRCALPHA, 128);
                // SDL keeps the blit mapping for the last target in the source surface. Drawing
                // onto the screen first checks that a mapping left from there does not affect the
                // draw onto another target.
                if (c.shown_first)
                    sdl_draw_pic(0, 0, picture, display);
                // The players' cache, or a surface of the screen's format.
                auto target = [&] {
                    return depth == 24 ? create_surface(480, 272, 24, -1, -1) : SDL_DisplayFormat(display);
                };
                SDL_Surface *ours = target(), *sdl = target();
                ASSERT_TRUE(ours && sdl);
                if (c.every_pair)
                    every_pair_target(ours);
                else
                    for (int i = 0; i < ours->h * ours->pitch; ++i)
                        static_cast<Uint8 *>(ours->pixels)[i] = Uint8((seed = seed * 1103515245 + 12345) >> 16);
                // Both targets must start from the same bytes, because blending mixes the picture
                // with what is already there.
                memcpy(sdl->pixels, ours->pixels, size_t(ours->h) * ours->pitch);
                if (c.clip.w) {
                    SDL_Rect r = c.clip;
                    SDL_SetClipRect(ours, &r);
                    SDL_SetClipRect(sdl, &r);
                }
                sdl_draw_pic(c.x, c.y, picture, ours);
                // SDL_Rect holds 16-bit places, so 65536 + 12 becomes 12 here, and sdl_draw_pic
                // must put the picture at that same place.
                SDL_Rect place = {Sint16(c.x), Sint16(c.y), 0, 0};
                ASSERT_EQ(SDL_UpperBlit(picture, nullptr, sdl, &place), 0);
                // Asserts instead of expecting, so the first mismatch ends the test under the name
                // of its case rather than repeating for the rest.
                ASSERT_EQ(first_differing_row(ours, sdl), -1);
                SDL_FreeSurface(ours);
                SDL_FreeSurface(sdl);
                if (picture != loaded)
                    SDL_FreeSurface(picture);
                SDL_FreeSurface(loaded);
            }
    SDL_Quit();
}

TEST(SoundScreen, TheCacheConvertedToTheScreensFormatIsWhatSdlMakes)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    SDL_Surface *display = SDL_SetVideoMode(480, 272, 16, SDL_SWSURFACE);
    ASSERT_NE(display, nullptr);
    unsigned seed = 5;
    // The clipped round checks that the clip rectangle is carried over to the new surface as SDL
    // does it, while the pixels still have to match SDL's conversion.
    for (bool clipped : {false, true}) {
        SCOPED_TRACE(clipped ? "clipped" : "whole");
        SDL_Surface *cache = create_surface(480, 272, 24, -1, -1);
        ASSERT_NE(cache, nullptr);
        for (int i = 0; i < cache->h * cache->pitch; ++i)
            static_cast<Uint8 *>(cache->pixels)[i] = Uint8((seed = seed * 1103515245 + 12345) >> 16);
        if (clipped) {
            SDL_Rect r = {3, 4, 50, 60};
            SDL_SetClipRect(cache, &r);
        }
        SDL_Surface *ours = convert_to_format(cache, display->format);
        // The reference uses the same source and the same target format, so a difference can come
        // only from the conversion.
        SDL_Surface *sdl = SDL_ConvertSurface(cache, display->format, SDL_SWSURFACE);
        ASSERT_TRUE(ours && sdl);
        EXPECT_EQ(ours->flags, sdl->flags);
        EXPECT_EQ(ours->format->BitsPerPixel, sdl->format->BitsPerPixel);
        EXPECT_EQ(ours->format->Rmask, sdl->format->Rmask);
        EXPECT_EQ(ours->format->Bmask, sdl->format->Bmask);
        EXPECT_EQ(ours->format->Amask, sdl->format->Amask);
        EXPECT_EQ(ours->format->alpha, sdl->format->alpha);
        EXPECT_EQ(ours->clip_rect.x, sdl->clip_rect.x);
        EXPECT_EQ(ours->clip_rect.w, sdl->clip_rect.w);
        EXPECT_EQ(ours->clip_rect.h, sdl->clip_rect.h);
        ASSERT_EQ(ours->w, sdl->w);
        ASSERT_EQ(first_differing_row(ours, sdl), -1);
        SDL_FreeSurface(ours);
        SDL_FreeSurface(sdl);
        SDL_FreeSurface(cache);
    }
    SDL_Quit();
}

TEST(SoundScreen, CreatedSurfacesHaveTheirMasksAndFill)
{
    // The colour is given as 0xRRGGBB, with -1 for no fill, and alpha -1 asks for no alpha
    // channel. Without one the pixels read back as 255. With no fill they stay 0 throughout, even
    // when an alpha of 128 is given.
    struct Case {
        int depth, rgb, alpha;
        Uint32 alpha_mask;
        SDL_Color fill;
    } cases[] = {
        {24, 0xFFFFFF, 0, 0, {255, 255, 255, 255}},
        {32, 0x102030, 0, 0xFF000000, {0x10, 0x20, 0x30, 0}},
        {32, 0x00FF00, 200, 0xFF000000, {0, 255, 0, 200}},
        {32, 0x102030, -1, 0, {0x10, 0x20, 0x30, 255}},
        {32, -1, 128, 0xFF000000, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " " << c.rgb << " " << c.alpha);
        SDL_Surface *s = create_surface(480, 272, c.depth, c.rgb, c.alpha);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->w, 480);
        EXPECT_EQ(s->h, 272);
        EXPECT_EQ(s->format->BitsPerPixel, c.depth);
        // Red is in the lowest byte, the reverse of the colour argument, so 0x102030 has to be
        // mapped through the format and cannot be stored as it is.
        EXPECT_EQ(s->format->Rmask, 0x000000FFu);
        EXPECT_EQ(s->format->Bmask, 0x00FF0000u);
        EXPECT_EQ(s->format->Amask, c.alpha_mask);
        // The first and the last pixel together show that the fill reaches the whole surface.
        for (SDL_Color got : {pixel(s, 0, 0), pixel(s, 479, 271)}) {
            EXPECT_EQ(got.r, c.fill.r);
            EXPECT_EQ(got.g, c.fill.g);
            EXPECT_EQ(got.b, c.fill.b);
            EXPECT_EQ(got.unused, c.fill.unused);
        }
        SDL_FreeSurface(s);
    }
}

TEST(SoundScreen, PlayerKitDrawsTextOnAnyTarget)
{
    TestBoard board;
    install_font(board);
    program_select(PROGRAM_TUNOVA);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    ASSERT_EQ(TTF_Init(), 0);
    // This test opens the screen itself instead of calling sdlInit, and so also has to shut down
    // TTF and SDL at its end.
    screen = SDL_SetVideoMode(480, 272, 16, SDL_SWSURFACE);
    ASSERT_NE(screen, nullptr);
    TTF_Font *font = load_font(FONT, 18);
    ASSERT_NE(font, nullptr);

    const char *text = "Play mode: repeat all";
    int w = 0, h = 0;
    ASSERT_EQ(TTF_SizeUTF8(font, text, &w, &h), 0);
    SDL_Surface *rendered = draw_text(text, font, &WHITE);
    ASSERT_NE(rendered, nullptr);
    EXPECT_EQ(rendered->w, w);
    EXPECT_NE(rendered->format->Amask, 0u);
    SDL_FreeSurface(rendered);

    SDL_Surface *target = create_surface(480, 272, 32, 0x000000, -1);
    // Draws at a place worked out from the measured width; the centring function below must give
    // the same pixels on this 32-bit target, which is not the screen.
    sdl_draw_text((480 - w) / 2, 40, font, &WHITE, text, target);
    const std::vector<Uint8> expected = pixels_of(target);
    ASSERT_NE(expected, std::vector<Uint8>(expected.size(), 0));
    clear(target);
    sdl_draw_text_xmid(40, font, &WHITE, text, target);
    EXPECT_EQ(pixels_of(target), expected);

    // Clears the target first, so that the check after the two calls shows that a null text prints
    // its message and leaves the pixels alone.
    clear(target);
    std::string out = captured_stdout([&] {
        sdl_draw_text(0, 0, font, &WHITE, nullptr, target);
        sdl_draw_text_xmid(0, font, &WHITE, nullptr, target);
    });
    EXPECT_EQ(out, "sdl draw text ,text is null!\nsdl draw text xmid ,text is null!\n");
    EXPECT_EQ(pixels_of(target), std::vector<Uint8>(expected.size(), 0));

    SDL_FreeSurface(target);
    // The font is closed before TTF_Quit, since it may not be used once the library has shut down.
    TTF_CloseFont(font);
    TTF_Quit();
    SDL_Quit();
}

TEST(SoundScreen, RectanglesTakeOnlyTheGivenSides)
{
    // -1 keeps the side the rectangle already has, here 7 or 9, whereas 0 is a real size and is
    // stored. The position is taken as given, negative values included.
    struct Case {
        int w, h;
        Uint16 want_w, want_h;
    } cases[] = {{10, 20, 10, 20}, {-1, 20, 7, 20}, {10, -1, 10, 9}, {-1, -1, 7, 9}, {0, 0, 0, 0}};
    for (const Case &c : cases) {
        SDL_Rect r = {1, 1, 7, 9};
        init_rect(&r, -5, 300, c.w, c.h);
        EXPECT_EQ(r.x, -5);
        EXPECT_EQ(r.y, 300);
        EXPECT_EQ(r.w, c.want_w) << c.w;
        EXPECT_EQ(r.h, c.want_h) << c.h;
    }
    SDL_Rect r = {1, 1, 7, 9};
    // Sets the position alone, so both sides must keep their 7 and 9.
    init_rect_pos(&r, 30, 40);
    EXPECT_EQ(r.x, 30);
    EXPECT_EQ(r.y, 40);
    EXPECT_EQ(r.w, 7);
    EXPECT_EQ(r.h, 9);
}
