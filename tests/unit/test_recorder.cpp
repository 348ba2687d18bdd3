// The voice recorder, run in-process on a fresh board from its own folder:
// keys are queued with SDL_PushEvent, the board's capture device delivers a
// counting pattern without pacing, and the test reads the WAV files byte for
// byte (and through sox), the board's logs, the messages and the screen.
// Runs that must end the way a process ends (kill -9, SIGTERM, a stalled
// process) run in a child process.
#include "recorder.h"
#include "board.h"
#include "pictures.h"
#include "screen_text.h"
#include "sdl_events.h"
#include "sealed_files.h"
#include "sound_screen.h"
#include "special_files.h"
#include "test_board.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <climits>
#include <csignal>
#include <dlfcn.h>
#include <functional>
#include <pthread.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char *const RECORDER_DIR = "/usr/local/apps/recorder";
const char *const LCD_FLUSH = "/proc/jz/lcd_flush";
const char *const FONT = "/usr/share/fonts/vx31.ttf";
constexpr uint32_t SECOND = 176400;

// Opaque colours whose components are 0 or 255 survive the 16-bit screen.
const SDL_Color PAGE = {0, 0, 255, 0};

struct Place {
    const char *file;
    int x, y;
    SDL_Color colour;
};
// Every picture but the knob, 2 x 2 in a colour of its own, and where the
// page shows it.
const Place PLACES[] = {
    {"zhuangshi", 40, 16, {255, 0, 0, 0}},        {"pdp", 110, 208, {0, 255, 0, 0}},
    {"progress_background", 80, 168, {255, 255, 0, 0}}, {"play", 80, 187, {0, 255, 255, 0}},
    {"pause", 80, 187, {255, 0, 255, 0}},
};
const SDL_Color KNOB = {255, 255, 255, 0};

// The microphone's sound: frame i holds the number i, 10007 frames looped,
// so that a lost or repeated block shows as a jump.
const std::string &source()
{
    static const std::string s = [] {
        std::string out;
        for (uint32_t i = 0; i < 10007; ++i)
            out += le32(i);
        return out;
    }();
    return s;
}

std::string looped_source(size_t n)
{
    std::string out;
    while (out.size() < n)
        out += source();
    return out.substr(0, n);
}

// The WAV header, field by field.
std::string wav_header(uint32_t data)
{
    return "RIFF" + le32(36 + data) + "WAVE" + "fmt " + le32(16) + std::string("\x01\x00\x02\x00", 4) + le32(44100) +
           le32(176400) + std::string("\x04\x00\x10\x00", 4) + "data" + le32(data);
}

std::string record_path(int n)
{
    char name[64];
    snprintf(name, sizeof name, "/mnt/memory/record/record%08d.wav", n);
    return name;
}

double sox_seconds(const std::string &host_path)
{
    std::string command = "sox --i -D '" + host_path + "' 2>&1";
    FILE *p = popen(command.c_str(), "r");
    if (!p)
        return -1;
    char out[128] = {};
    size_t n = fread(out, 1, sizeof out - 1, p);
    pclose(p);
    return n ? atof(out) : -1;
}

// A recording on the board: its header agrees with its length and the
// samples are the microphone's from the first byte, as sox reads them too.
void expect_recording(const TestBoard &board, int number, uint32_t data_bytes)
{
    SCOPED_TRACE(record_path(number));
    std::string file = board.read(record_path(number));
    ASSERT_EQ(file.size(), 44 + data_bytes);
    EXPECT_EQ(file.substr(0, 44), wav_header(data_bytes));
    EXPECT_TRUE(file.compare(44, std::string::npos, looped_source(data_bytes)) == 0)
        << "the samples are not the microphone's, in order";
    EXPECT_NEAR(sox_seconds(board.path(record_path(number))), double(data_bytes) / SECOND, 1e-5);
}

// A board the recorder starts on: font, plain pictures in its folder, the
// record folder, and a microphone that delivers at once.
void prepare(const TestBoard &board)
{
    board.put_font();
    std::string res = std::string(RECORDER_DIR) + "/res/";
    put_picture(board, res + "background.png", 480, 272, PAGE);
    for (const Place &p : PLACES)
        put_picture(board, res + p.file + ".png", 2, 2, p.colour);
    put_picture(board, res + "circle.png", 2, 2, KNOB);
    board.write("/mnt/memory/record/keep", "");
    board.remove("/mnt/memory/record/keep");
    board.write("/board/mic.raw", source());
    board_state_set("dsp", "speed", "0");
}

struct ProgramRun {
    int status = -1;
    std::string out, err;
};

// The program from its folder, with `queue` filling its event queue first
// (the video side of SDL is up already, so the queue survives its start).
template <class Queue> int recorder_status(const TestBoard &board, Queue queue)
{
    char cwd[4096];
    EXPECT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(chdir(board.path(RECORDER_DIR).c_str()), 0);
    EXPECT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    queue();
    int status = recorder_main();
    EXPECT_EQ(chdir(cwd), 0);
    return status;
}

template <class Queue> ProgramRun run_recorder(const TestBoard &board, Queue queue)
{
    ProgramRun run;
    run.err = captured_stderr([&] { run.out = captured_stdout([&] { run.status = recorder_status(board, queue); }); });
    return run;
}

// In a child process: for a program that ends the process, or limits that
// must not reach the test.
template <class Queue> ProgramRun run_recorder_in_child(const TestBoard &board, Queue queue)
{
    ProgramRun run;
    run.err = captured_stderr([&] {
        run.out = captured_stdout([&] {
            run.status = exit_status_of([&] {
                int status = recorder_status(board, queue);
                fflush(nullptr);
                _exit(status);
            });
        });
    });
    return run;
}

ProgramRun run_with_keys(const TestBoard &board, const std::vector<SDLKey> &keys)
{
    return run_recorder(board, [&] {
        for (SDLKey k : keys)
            press(k);
    });
}

// The program's video and pictures, loaded from its folder, for the tests
// that draw pages or record without its loops.
bool start_page(const TestBoard &board)
{
    char cwd[4096] = "";
    bool ok = getcwd(cwd, sizeof cwd) && chdir(board.path(RECORDER_DIR).c_str()) == 0 && init_video() == 0 &&
              load_images() == 0;
    return chdir(cwd) == 0 && ok;
}

bool in_log(const TestBoard &board, const char *log, const std::string &text)
{
    return board.read(log).find(text) != std::string::npos;
}

// The exit steps: the single-character flush switch off, the block cache
// flushed, SDL down.
void expect_exit_steps(const TestBoard &board)
{
    EXPECT_EQ(board.read(LCD_FLUSH), "0");
    EXPECT_EQ(board.read("/board/mtdblock.log"), "BLKFLSBUF /dev/mtdblock5\n");
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
}


uint32_t le32_at(const std::string &s, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(s[at + size_t(i)]);
    return v;
}

// Polls `done` every millisecond for up to `seconds`; whether it came true.
template <class Done> bool wait_until(Done done, int seconds = 20)
{
    for (int i = 0; i < seconds * 1000; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

off_t file_size(const TestBoard &board, const std::string &device_path)
{
    struct stat st;
    return stat(board.path(device_path).c_str(), &st) == 0 ? st.st_size : -1;
}

// The recorder in a child process on its first recording, with `during`
// running on a thread of the child once the recording holds `seconds` of
// sound (the child may never get further: kill -9, say).
template <class During> ProgramRun record_in_child(const TestBoard &board, double seconds, During during)
{
    std::thread t;
    return run_recorder_in_child(board, [&] {
        press(SDLK_LCTRL);
        pthread_t program = pthread_self();
        t = std::thread([&board, seconds, during, program] {
            off_t size = 44 + off_t(seconds * SECOND);
            if (wait_until([&] { return file_size(board, record_path(0)) >= size; }))
                during(program);
            else
                press(SDLK_LALT);
        });
        t.detach();
    });
}

// ---- Screen checks ----

Uint32 pixel(int x, int y) { return static_cast<const Uint16 *>(screen->pixels)[y * (screen->pitch / 2) + x]; }
Uint32 colour(SDL_Color c) { return SDL_MapRGB(screen->format, c.r, c.g, c.b); }

// Whether the screen shows `text` in white with its top-left corner at
// (x, y) over the plain page.
testing::AssertionResult shows_text(TTF_Font *font, const char *text, int x, int y)
{
    return screen_shows(TTF_RenderUTF8_Blended(font, text, SDL_Color{255, 255, 255, 0}), text, x, y, PAGE);
}

// The program's font, opened by the test (SDL_ttf counts its users, so the
// program's own TTF_Quit leaves it usable).
struct Font {
    TTF_Font *font;
    explicit Font(const TestBoard &board)
    {
        TTF_Init();
        font = TTF_OpenFont(board.path(FONT).c_str(), 18);
    }
    ~Font()
    {
        if (font)
            TTF_CloseFont(font);
        TTF_Quit();
    }
};

}  // namespace

TEST(Recorder, ThePageShowsNameTimesIconAndKnobInTheirPlaces)
{
    TestBoard board;
    prepare(board);
    ASSERT_TRUE(start_page(board));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->w, 480);
    EXPECT_EQ(screen->h, 272);
    Font font(board);
    ASSERT_NE(font.font, nullptr);

    struct Case {
        int elapsed;
        bool recording;
        int knob_x;
        const char *elapsed_text;
    } cases[] = {
        {100, true, 196, "00:01:40"},  // 105 + 100 x 272 / 297, truncated
        {0, false, 105, "00:00:00"},
        {297, true, 377, "00:04:57"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.elapsed);
        draw_record_screen(c.elapsed, 297, "/mnt/memory/record/record00000003.wav", c.recording);
        for (const Place &p : PLACES) {
            bool shown = std::string(p.file) != (c.recording ? "play" : "pause");
            if (shown) {
                EXPECT_EQ(pixel(p.x + 1, p.y + 1), colour(p.colour)) << p.file;
            }
        }
        EXPECT_EQ(pixel(c.knob_x, 194), colour(KNOB));
        EXPECT_EQ(pixel(c.knob_x + 1, 195), colour(KNOB));
        EXPECT_NE(pixel(c.knob_x - 1, 196), colour(KNOB));
        // The texts, where nothing is drawn over them.
        if (c.elapsed == 100) {
            EXPECT_TRUE(shows_text(font.font, "record00000003.wav", 90, 26));
            EXPECT_TRUE(shows_text(font.font, c.elapsed_text, 85, 177));
            EXPECT_TRUE(shows_text(font.font, "00:04:57", 320, 177));
        }
    }
    recorder_deinit();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
}

TEST(Recorder, TheScreenTakesTheFramebuffersSize)
{
    struct Case {
        const char *width, *height, *bpp;
        int w, h, bits;
    } cases[] = {{"320", "240", "16", 320, 240, 16}, {"480", "272", "32", 480, 272, 32}};
    for (const Case &c : cases) {
        TestBoard board;
        prepare(board);
        board_state_set("fb0", "width", c.width);
        board_state_set("fb0", "height", c.height);
        board_state_set("fb0", "bpp", c.bpp);
        ASSERT_EQ(init_video(), 0);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->w, c.w);
        EXPECT_EQ(screen->h, c.h);
        EXPECT_EQ(screen->format->BitsPerPixel, c.bits);
        recorder_deinit();
    }
}

TEST(Recorder, RecordingsTakeTheLowestFreeNumbers)
{
    // Two recordings, each stopped at once; keys other than the two change
    // nothing, in either state.
    struct Case {
        const char *what;
        std::vector<int> present;
        std::vector<SDLKey> keys;
        std::vector<int> written;
    } cases[] = {
        {"an empty folder starts at 0", {}, {SDLK_LCTRL, SDLK_LCTRL, SDLK_LCTRL, SDLK_LCTRL, SDLK_LALT}, {0, 1}},
        {"gaps are filled", {0, 1, 3}, {SDLK_LCTRL, SDLK_LCTRL, SDLK_LCTRL, SDLK_LCTRL, SDLK_LALT}, {2, 4}},
        {"other keys do nothing",
         {},
         {SDLK_UP, SDLK_RETURN, SDLK_LCTRL, SDLK_DOWN, SDLK_TAB, SDLK_ESCAPE, SDLK_LCTRL, SDLK_RIGHT, SDLK_LALT},
         {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestBoard board;
        prepare(board);
        for (int n : c.present)
            board.write(record_path(n), "kept " + std::to_string(n));
        ProgramRun run = run_with_keys(board, c.keys);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        for (int n : c.present)
            EXPECT_EQ(board.read(record_path(n)), "kept " + std::to_string(n));
        // A stop key takes effect after one more block.
        for (int n : c.written)
            expect_recording(board, n, RECORD_BLOCK);
        int next = c.written.back() + 1;
        while (std::find(c.present.begin(), c.present.end(), next) != c.present.end())
            ++next;
        EXPECT_FALSE(board.exists(record_path(next)));
        // The alt switch before every wait for a key and every recording.
        std::string alt;
        for (size_t i = 0; i < 2 * c.written.size() + 1; ++i)
            alt += "WRITE 1\n";
        EXPECT_EQ(board.read("/board/alt.log"), alt);
        EXPECT_EQ(board_state_get("mixer", "mic"), "61423");
        expect_exit_steps(board);
    }
}

TEST(Recorder, ARecordingEndsByItselfAt298Seconds)
{
    TestBoard board;
    prepare(board);
    Font font(board);
    ASSERT_NE(font.font, nullptr);
    std::thread watcher;
    // Taken while the program waits on its idle page; checked once it has
    // left (the program's output, a failure message included, is captured).
    bool idle = false;
    testing::AssertionResult name = testing::AssertionFailure(), total = testing::AssertionFailure();
    Uint32 icon = 0, knob = 0, play_colour = 1, knob_colour = 1;
    ProgramRun run = run_recorder(board, [&] {
        press(SDLK_LCTRL);
        watcher = std::thread([&] {
            // The third alt switch comes after the idle page is drawn again,
            // while the program waits for a key.
            for (int i = 0; i < 6000 && !idle; ++i) {
                idle = board.read("/board/alt.log") == "WRITE 1\nWRITE 1\nWRITE 1\n";
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            name = shows_text(font.font, "record00000001.wav", 90, 26);
            total = shows_text(font.font, "00:04:57", 320, 177);
            icon = pixel(81, 188);
            knob = pixel(105, 194);
            play_colour = colour(PLACES[3].colour);
            knob_colour = colour(KNOB);
            press(SDLK_LALT);
        });
    });
    watcher.join();
    ASSERT_TRUE(idle);
    EXPECT_TRUE(name);
    EXPECT_TRUE(total);
    EXPECT_EQ(icon, play_colour) << "the play icon";
    EXPECT_EQ(knob, knob_colour) << "the knob at the start";
    EXPECT_EQ(run.status, 0);
    // The block that reaches 298 x 176400 bytes ends it.
    uint32_t limit = 298 * SECOND;
    expect_recording(board, 0, (limit + RECORD_BLOCK - 1) / RECORD_BLOCK * RECORD_BLOCK);
    EXPECT_FALSE(board.exists(record_path(1)));
}

TEST(Recorder, TheLastSecondShownIs298)
{
    TestBoard board;
    prepare(board);
    Font font(board);
    ASSERT_TRUE(start_page(board));
    EXPECT_EQ(record_wav(record_path(0).c_str()), 1) << "the program stays";
    // The page as the recording left it.
    EXPECT_TRUE(shows_text(font.font, "00:04:58", 85, 177));
    EXPECT_EQ(pixel(377, 194), colour(KNOB)) << "105 + 298 x 272 / 297";
    EXPECT_EQ(pixel(81, 188), colour(PLACES[4].colour)) << "the pause icon";
    EXPECT_EQ(audio_fd, -1) << "the device is closed";
    recorder_deinit();
}

TEST(Recorder, EveryEndOfARecordingLeavesACompleteFile)
{
    // The program leaves in each case; the header always tells the length.
    struct Case {
        const char *what;
        std::vector<std::pair<const char *, const char *>> dsp;
        std::vector<SDLKey> keys;
        uint32_t data;
        const char *err;
    } cases[] = {
        {"the back key during a recording", {}, {SDLK_LCTRL, SDLK_LALT}, RECORD_BLOCK, ""},
        {"a read error", {{"fail_after", "10000"}}, {SDLK_LCTRL}, 10000, "audio read: Input/output error\n"},
        {"a read error at once", {{"fail_after", "0"}}, {SDLK_LCTRL}, 0, "audio read: Input/output error\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestBoard board;
        prepare(board);
        for (auto &kv : c.dsp)
            board_state_set("dsp", kv.first, kv.second);
        ProgramRun run = run_with_keys(board, c.keys);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, c.err);
        expect_recording(board, 0, c.data);
        EXPECT_TRUE(in_log(board, "/board/dsp.log", "CLOSE after")) << "the device is closed";
        expect_exit_steps(board);
    }
}

TEST(Recorder, AFullMediumEndsTheRecordingWithAHeaderForWhatWasWritten)
{
    // The medium's room as a file-size limit of the recording process. A
    // write cut inside a frame keeps whole frames only.
    struct Case {
        rlim_t room;
        uint32_t data;
        const char *err;
    } cases[] = {
        {44 + 10001, 10000, "write file error\n: File too large\n"},
        {44 + 2 * RECORD_BLOCK, 2 * RECORD_BLOCK, "write file error\n: File too large\n"},
        {44, 0, "write file error\n: File too large\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.room);
        TestBoard board;
        prepare(board);
        ProgramRun run = run_recorder_in_child(board, [&] {
            // Set once the page is up: the framebuffer's memory is a file of
            // the board too. The child ends with the program, the thread
            // with it: detached, it is no leak.
            signal(SIGXFSZ, SIG_IGN);
            std::thread([&] {
                for (int i = 0; i < 2000 && board.read("/board/alt.log").empty(); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                struct rlimit limit = {c.room, c.room};
                setrlimit(RLIMIT_FSIZE, &limit);
                press(SDLK_LCTRL);
            }).detach();
        });
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, c.err);
        expect_recording(board, 0, c.data);
        expect_exit_steps(board);
    }
}

TEST(Recorder, ASoundDeviceThatCannotBeSetUpLeavesWithoutAFile)
{
    struct Case {
        const char *what;
        const char *removed;  // a node taken off the board
        std::vector<std::pair<const char *, const char *>> dsp;
        const char *err;
    } cases[] = {
        {"no /dev/dsp", "/dev/dsp", {}, "/dev/dsp: No such file or directory\n"},
        {"no /dev/mixer", "/dev/mixer", {}, "/dev/mixer: No such file or directory\n"},
        {"an 8-bit device", nullptr, {{"formats", "8"}}, ""},
        {"a mono device", nullptr, {{"channels", "1"}}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestBoard board;
        prepare(board);
        if (c.removed)
            board.remove(c.removed);
        for (auto &kv : c.dsp)
            board_state_set("dsp", kv.first, kv.second);
        ProgramRun run = run_with_keys(board, {SDLK_LCTRL});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, c.err);
        EXPECT_FALSE(board.exists(record_path(0)));
        if (!c.removed || std::string(c.removed) != "/dev/dsp") {
            EXPECT_TRUE(in_log(board, "/board/dsp.log", "CLOSE after 0 bytes")) << "the device is closed again";
        }
        expect_exit_steps(board);
    }
}

TEST(Recorder, StartFailures)
{
    struct Case {
        const char *what;
        const char *removed;
        int status;
        const char *err;  // how standard error begins; "" for nothing at all
    } cases[] = {
        {"no framebuffer", "/dev/fb0", 1, "Error opening /dev/fb0\n"},
        {"no font", FONT, 0, ""},
        {"a missing picture", "/usr/local/apps/recorder/res/pdp.png", 0, ""},
        {"no record folder and none can be made", "/mnt/memory/record", 0, "mkdir: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestBoard board;
        prepare(board);
        board.remove(c.removed);
        if (std::string(c.removed) == "/mnt/memory/record")
            board.write("/mnt/memory/record", "a file in the folder's place");
        ProgramRun run = run_recorder_in_child(board, [] {
            for (SDLKey k : {SDLK_LCTRL, SDLK_LCTRL, SDLK_LALT})
                press(k);
        });
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err.substr(0, std::max<size_t>(strlen(c.err), 1)), c.err);
        EXPECT_FALSE(board.exists(record_path(0)));
        EXPECT_EQ(board.read(LCD_FLUSH), "0\n") << "the flush switch is never touched";
    }
}

TEST(Recorder, AMissingRecordFolderIsMade)
{
    TestBoard board;
    prepare(board);
    board.remove("/mnt/memory/record");
    ProgramRun run = run_with_keys(board, {SDLK_LCTRL, SDLK_LCTRL, SDLK_LALT});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(board.read("/board/commands.log"), "mkdir /mnt/memory/record\n\n");
    expect_recording(board, 0, RECORD_BLOCK);
}

TEST(Recorder, TheBuildsPicturesFitThePage)
{
    TestBoard board;
    board.put_artwork();
    auto load = [&](const char *name) {
        return IMG_Load(board.path(std::string(RECORDER_DIR) + "/res/" + name).c_str());
    };
    SDL_Surface *background = load("background.png"), *bar = load("pdp.png"), *knob = load("circle.png");
    ASSERT_TRUE(background && bar && knob) << IMG_GetError();
    EXPECT_EQ(background->w, 480);
    EXPECT_EQ(background->h, 272);
    // The page starts from it: every pixel opaque.
    SDL_LockSurface(background);
    int see_through = 0;
    for (int i = 0; i < 480 * 272; ++i) {
        Uint8 r, g, b, a;
        SDL_GetRGBA(static_cast<const Uint32 *>(background->pixels)[i], background->format, &r, &g, &b, &a);
        see_through += a != 255;
    }
    SDL_UnlockSurface(background);
    EXPECT_EQ(see_through, 0);
    // The knob, at (105 + 0..272, 194), has its centre on the bar's middle
    // row, within the bar (drawn at (110, 208)) at both ends.
    EXPECT_EQ(194 + knob->h / 2, 208 + bar->h / 2);
    EXPECT_GE(105 + knob->w / 2, 110);
    EXPECT_LE(105 + 272 + knob->w / 2, 110 + bar->w);
    for (SDL_Surface *s : {background, bar, knob})
        SDL_FreeSurface(s);
}

TEST(Recorder, SpecialFilesAtItsPathsAreNeverOpened)
{
    for (Special kind : EVERY_SPECIAL) {
        SCOPED_TRACE(special_name(kind));
        ReadDeadline deadline;
        {
            // Whatever stands at a name takes its number.
            TestBoard board;
            prepare(board);
            SpecialFile planted(board, record_path(0), kind);
            ProgramRun run = run_with_keys(board, {SDLK_LCTRL, SDLK_LCTRL, SDLK_LALT});
            EXPECT_EQ(run.status, 0);
            expect_recording(board, 1, RECORD_BLOCK);
        }
        // A picture that is no file: the program ends at start.
        TestBoard board;
        prepare(board);
        SpecialFile planted(board, std::string(RECORDER_DIR) + "/res/circle.png", kind);
        ProgramRun run = run_with_keys(board, {SDLK_LCTRL, SDLK_LCTRL, SDLK_LALT});
        EXPECT_EQ(run.status, 0);
        EXPECT_FALSE(board.exists(record_path(0)));
    }
}

TEST(Recorder, AKilledRecordingIsAWavOfItsSoundUpToItsLastSecond)
{
    // kill -9 at some moment after the recording reached `seconds`: the file
    // holds what was written, and its header counts the samples of the last
    // second that the page showed, or a later one; never more than are there.
    for (double seconds : {0.5, 2.5, 4.2}) {
        SCOPED_TRACE(seconds);
        TestBoard board;
        prepare(board);
        ProgramRun run = record_in_child(board, seconds, [](pthread_t) { kill(getpid(), SIGKILL); });
        EXPECT_EQ(run.status, -1) << "killed";
        std::string file = board.read(record_path(0));
        ASSERT_GE(file.size(), 44 + seconds * SECOND);
        uint32_t written = uint32_t(file.size() - 44), counted = le32_at(file, 40);
        EXPECT_EQ(file.substr(0, 44), wav_header(counted));
        EXPECT_LE(counted, written);
        EXPECT_LT(written - counted, 2 * SECOND) << "written " << written << ", counted " << counted;
        EXPECT_TRUE(file.compare(44, counted, looped_source(counted)) == 0);
        // sox warns about the bytes after the counted ones, and reads the
        // counted ones.
        EXPECT_NEAR(sox_seconds(board.path(record_path(0))), double(counted) / SECOND, 1e-5);
    }
}

TEST(Recorder, ALinkAtARecordNameTakesItsNumber)
{
    // Whatever stands at a name takes it, a link that leads nowhere too; the
    // recording goes to the next free number and the link stays as it was.
    struct Case {
        const char *what, *target;
    } cases[] = {
        {"a link to a missing file", "/nowhere/record.wav"},
        {"a link to itself", "record00000000.wav"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestBoard board;
        prepare(board);
        std::string link = board.path(record_path(0));
        ASSERT_EQ(symlink(c.target, link.c_str()), 0);
        ProgramRun run = run_with_keys(board, {SDLK_LCTRL, SDLK_LCTRL, SDLK_LALT});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        expect_recording(board, 1, RECORD_BLOCK);
        char target[256] = {};
        EXPECT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
        EXPECT_STREQ(target, c.target);
        expect_exit_steps(board);
    }
}

TEST(Recorder, AQuitEventThatIsNoKeyEndsTheProgramWithItsFileComplete)
{
    // The window's close button (SDL_QUIT) and SIGTERM (which SDL turns into
    // SDL_QUIT), on the idle page and during a recording: the recording is
    // finished as the back key finishes it, and the exit steps run.
    struct Case {
        const char *what;
        bool recording, signal;
    } cases[] = {
        {"SDL_QUIT on the idle page", false, false},
        {"SDL_QUIT during a recording", true, false},
        {"SIGTERM on the idle page", false, true},
        {"SIGTERM during a recording", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestBoard board;
        prepare(board);
        ProgramRun run;
        if (!c.signal) {
            run = run_recorder(board, [&] {
                if (c.recording)
                    press(SDLK_LCTRL);
                push_quit();
            });
            EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
        } else if (!c.recording) {
            std::thread t;
            run = run_recorder_in_child(board, [&] {
                t = std::thread([&] {
                    // The idle page waits for a key once the alt switch is written.
                    if (wait_until([&] { return !board.read("/board/alt.log").empty(); }))
                        kill(getpid(), SIGTERM);
                });
                t.detach();
            });
        } else {
            run = record_in_child(board, 1.5, [](pthread_t) { kill(getpid(), SIGTERM); });
        }
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        if (c.recording) {
            off_t size = file_size(board, record_path(0));
            ASSERT_GE(size, 44 + (c.signal ? 1.5 * SECOND : RECORD_BLOCK));
            expect_recording(board, 0, uint32_t(size - 44));
        } else {
            EXPECT_FALSE(board.exists(record_path(0)));
        }
        EXPECT_EQ(board.read(LCD_FLUSH), "0");
        EXPECT_EQ(board.read("/board/mtdblock.log"), "BLKFLSBUF /dev/mtdblock5\n");
    }
}

TEST(Recorder, SoundLostToAnOverrunIsAGapInTheFileNeverARepeat)
{
    // The program is held up for 400 ms during a recording (a signal handler
    // that sleeps) with the microphone at 4 times the real rate: the
    // device's buffer of 65536 bytes overruns. Frame i of the microphone
    // holds i (2^20 frames, looped): every jump in the file is an overrun of
    // the log, at the byte where the log puts it and of its size; nothing is
    // repeated and the header counts what the file holds.
    constexpr uint32_t PERIOD = 1u << 20;
    std::string counting;
    for (uint32_t i = 0; i < PERIOD; ++i)
        counting += le32(i);
    TestBoard board;
    prepare(board);
    board.write("/board/mic.raw", counting);
    board_state_set("dsp", "speed", "4");
    ProgramRun run = record_in_child(board, 1, [&board](pthread_t program) {
        struct sigaction stall = {};
        stall.sa_handler = [](int) {
            timespec t = {0, 400000000};
            nanosleep(&t, nullptr);
        };
        stall.sa_flags = SA_RESTART;
        sigaction(SIGUSR1, &stall, nullptr);
        pthread_kill(program, SIGUSR1);
        off_t now = 0;
        wait_until([&] { return board.read("/board/dsp.log").find("OVERRUN") != std::string::npos; });
        now = file_size(board, record_path(0));
        wait_until([&] { return file_size(board, record_path(0)) >= now + off_t(SECOND); });
        press(SDLK_LCTRL);
        press(SDLK_LALT);
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");

    // The overruns of the log: at which byte of the sound read, how much.
    std::vector<std::pair<uint32_t, uint32_t>> overruns;
    std::string log = board.read("/board/dsp.log");
    for (size_t at = log.find("OVERRUN "); at != std::string::npos; at = log.find("OVERRUN ", at + 1)) {
        unsigned long lost = 0, after = 0;
        ASSERT_EQ(sscanf(log.c_str() + at, "OVERRUN %lu bytes dropped after %lu bytes", &lost, &after), 2);
        overruns.push_back({uint32_t(after), uint32_t(lost)});
    }
    ASSERT_FALSE(overruns.empty()) << log;

    std::string file = board.read(record_path(0));
    ASSERT_GT(file.size(), 44 + 2 * SECOND);
    uint32_t data = uint32_t(file.size() - 44);
    EXPECT_EQ(file.substr(0, 44), wav_header(data));
    std::vector<std::pair<uint32_t, uint32_t>> jumps;
    uint32_t expected = 0;
    for (uint32_t at = 0; at < data; at += 4) {
        uint32_t frame = le32_at(file, 44 + at);
        if (frame != expected)
            jumps.push_back({at, (frame - expected + PERIOD) % PERIOD * 4});
        expected = (frame + 1) % PERIOD;
    }
    EXPECT_EQ(jumps, overruns);
    for (auto &j : jumps)
        EXPECT_EQ(j.first % RECORD_BLOCK, 0u) << "a gap between two blocks";
}

// The program's flips pass through here (a definition of the test program
// wins over SDL's at link time), so that a test sees the board at the moment
// a page is shown.
std::function<void()> on_flip;

extern "C" int SDL_Flip(SDL_Surface *s)
{
    static auto sdl_flip = reinterpret_cast<int (*)(SDL_Surface *)>(dlsym(RTLD_NEXT, "SDL_Flip"));
    int r = sdl_flip(s);
    if (on_flip)
        on_flip();
    return r;
}

TEST(Recorder, TheStopKeyShowsTheIdlePageBeforeTheFileIsFinished)
{
    // At the flip of the idle page for the next file the recording's device
    // is still open: the file is finished after the page, not before.
    TestBoard board;
    prepare(board);
    Font font(board);
    ASSERT_NE(font.font, nullptr);
    int idle_pages = 0;
    bool device_open = false;
    on_flip = [&] {
        if (shows_text(font.font, "record00000001.wav", 90, 26) && pixel(81, 188) == colour(PLACES[3].colour)) {
            ++idle_pages;
            device_open = audio_fd >= 0 && !in_log(board, "/board/dsp.log", "CLOSE");
        }
    };
    ProgramRun run = run_with_keys(board, {SDLK_LCTRL, SDLK_LCTRL, SDLK_LALT});
    on_flip = nullptr;
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(idle_pages, 1);
    EXPECT_TRUE(device_open);
    expect_recording(board, 0, RECORD_BLOCK);
    expect_exit_steps(board);
}
