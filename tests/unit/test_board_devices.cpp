// The board's emulated devices: the contract that every row of the registry
// meets, and each device's own behaviour.
#include "board.h"
#include "kernel_controls.h"
#include "kernel_records.h"
#include "test_board.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The node of a row: its pattern with unit 0.
std::string node_of(const BoardDevice &d)
{
    // A pattern such as "/dev/mtd%u" becomes "/dev/mtd0"; one without "%u" already is a path and
    // is returned unchanged.
    std::string p = d.pattern;
    size_t at = p.find("%u");
    return at == std::string::npos ? p : p.replace(at, 2, "0");
}

// The same path with every slash doubled and a "." folder: the device must
// not depend on the spelling.
std::string respelled(const std::string &path)
{
    // "/dev/mixer" becomes "//./dev//./mixer", which names the same file.
    std::string out;
    for (char c : path)
        out += c == '/' ? "//./" : std::string(1, c);
    return out;
}

}  // namespace

TEST(BoardDevices, EveryRowMeetsTheContract)
{
    // The table ends with a null pointer, so a new row is tested without any change here.
    for (const BoardDevice *const *row = board_devices; *row; ++row) {
        const BoardDevice &d = **row;
        SCOPED_TRACE(d.pattern);
        TestBoard board;
        std::string node = node_of(d);
        ASSERT_TRUE(board.exists(node)) << "every board has the node";
        // Compares addresses: the lookup must give this very row. A row whose pattern also matched
        // another row's node would show up here.
        EXPECT_EQ(board_find_device(respelled(node)), &d);

        // Opened by the odd spelling, so the open itself has to normalize the path, not only the
        // lookup above.
        int fd = kc_open(respelled(node).c_str(), O_RDWR);
        ASSERT_GE(fd, 0) << strerror(errno);
        EXPECT_EQ(board_open_device_count(), 1u);
        // A request the device does not know fails as the kernel's would,
        // and its log shows it.
        int word = 0;
        errno = 0;
        EXPECT_EQ(kc_ioctl(fd, 0x7fff1234UL, &word), -1);
        EXPECT_EQ(errno, ENOTTY);
        // The log is named after the row's name, not after its node, so units of one pattern share
        // a log.
        EXPECT_NE(board.read("/board/" + std::string(d.name) + ".log").find("UNKNOWN 0x7fff1234\n"), std::string::npos);
        EXPECT_EQ(kc_close(fd), 0);
        EXPECT_EQ(board_open_device_count(), 0u) << "close forgets the open file";

        // Without its node the device is absent, as without its driver.
        board.remove(node);
        // The path still matches the row's pattern, so this shows that the open also needs the
        // node to exist and leaves no open file counted when it fails.
        errno = 0;
        EXPECT_EQ(kc_open(node.c_str(), O_RDWR), -1);
        EXPECT_EQ(errno, ENOENT);
        EXPECT_EQ(board_open_device_count(), 0u);
    }
}

TEST(BoardDevices, PatternsMatchUnitsAndOneSpellingOfAPath)
{
    // "%u" needs at least one digit and must reach the end of the path, which rules out
    // "/dev/mtd", "/dev/mtdblock5" and "/dev/mtd2x". The last case has a number too large for a
    // 32-bit unsigned, which must fail instead of wrapping to some other unit.
    struct Case {
        const char *pattern, *path;
        bool match;
        unsigned unit;
    } cases[] = {
        {"/dev/mixer", "/dev/mixer", true, 0},
        {"/dev/mtd%u", "/dev/mtd2", true, 2},
        {"/dev/mtd%u", "/dev/mtd13", true, 13},
        {"/dev/mtd%u", "/dev/mtd", false, 0},
        {"/dev/mtd%u", "/dev/mtdblock5", false, 0},
        {"/dev/mtd%u", "/dev/mtd2x", false, 0},
        {"/dev/mtdblock%u", "/dev/mtdblock5", true, 5},
        {"/dev/fb0", "/dev/fb01", false, 0},
        {"/dev/mtd%u", "/dev/mtd99999999999", false, 0},
    };
    for (const Case &c : cases) {
        unsigned unit = 0;
        EXPECT_EQ(board_path_matches(c.pattern, c.path, &unit), c.match) << c.pattern << " " << c.path;
        // The unit means something only after a match, so it is not checked otherwise.
        if (c.match) {
            EXPECT_EQ(unit, c.unit) << c.path;
        }
    }
    EXPECT_EQ(board_normal_path("//dev//./mixer"), "/dev/mixer");
    EXPECT_EQ(board_normal_path("/dev/mixer/"), "/dev/mixer");
    // A file of the board that has no row in the registry gives null, and so does a path without
    // its leading slash.
    EXPECT_EQ(board_find_device("/proc/jz/battery"), nullptr);
    EXPECT_EQ(board_find_device("dev/mixer"), nullptr) << "a relative path is no device";
}

TEST(BoardDevices, HooksOrThePlainCallOnTheNode)
{
    TestBoard board;
    // The null device answers reads and writes itself.
    int null_fd = kc_open("/dev/null", O_RDWR);
    ASSERT_GE(null_fd, 0);
    char buf[8] = {};
    EXPECT_EQ(kc_write(null_fd, "gone", 4), 4);
    EXPECT_EQ(kc_read(null_fd, buf, sizeof buf), 0);
    kc_close(null_fd);
    // The write was answered with its full count, yet nothing may have reached the file behind the
    // node.
    EXPECT_EQ(board.read("/dev/null"), "");
    // The mixer has no read hook: reads and seeks reach its node's file.
    board.write("/dev/mixer", "abcdef");
    int mixer = kc_open("/dev/mixer", O_RDONLY);
    ASSERT_GE(mixer, 0);
    EXPECT_EQ(kc_lseek(mixer, 2, SEEK_SET), 2);
    EXPECT_EQ(kc_read(mixer, buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), "cde");
    kc_close(mixer);
}

TEST(BoardDevices, MixerKeepsVolumeAndMicrophoneLevels)
{
    TestBoard board;
    int fd = kc_open("/dev/mixer", O_WRONLY);
    ASSERT_GE(fd, 0);
    // 25700 is 100 in both low bytes, 100 + 100 * 256. The state and the log keep the whole word
    // in decimal, not the single levels, so 0xEFEF appears as 61423.
    int volume = 25700, mic = 0xEFEF;
    EXPECT_EQ(kc_ioctl(fd, SOUND_MIXER_WRITE_VOLUME, &volume), 0);
    EXPECT_EQ(kc_ioctl(fd, SOUND_MIXER_WRITE_MIC, &mic), 0);
    kc_close(fd);
    EXPECT_EQ(board_state_get("mixer", "volume"), "25700");
    EXPECT_EQ(board_state_get("mixer", "mic"), "61423");
    EXPECT_EQ(board.read("/board/mixer.log"), "WRITE_VOLUME 25700\nWRITE_MIC 61423\n");
}

namespace {

// Opens the screen and asks for both descriptions at once. Each object therefore adds two lines to
// the log, which a test comparing the whole log has to expect.
struct Framebuffer {
    int fd = -1;
    fb_var_screeninfo var{};
    fb_fix_screeninfo fix{};
    Framebuffer()
    {
        fd = kc_open("/dev/fb0", O_RDWR);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(kc_ioctl(fd, FBIOGET_VSCREENINFO, &var), 0);
        EXPECT_EQ(kc_ioctl(fd, FBIOGET_FSCREENINFO, &fix), 0);
    }
    ~Framebuffer() { kc_close(fd); }
};

}  // namespace

TEST(BoardDevices, FramebufferGeometryComesFromTheBoardState)
{
    // A null width leaves the state untouched and so tests the defaults; height and bpp must then
    // be null too, as only the width is looked at. The line length is the width times the bytes of
    // a pixel: 480 * 2 = 960, 320 * 4 = 1280.
    struct Case {
        const char *width, *height, *bpp;
        uint32_t xres, yres, bits, line;
    } cases[] = {
        {nullptr, nullptr, nullptr, 480, 272, 16, 960},
        {"320", "240", "16", 320, 240, 16, 640},
        {"320", "240", "32", 320, 240, 32, 1280},
    };
    for (const Case &c : cases) {
        TestBoard board;
        if (c.width) {
            board_state_set("fb0", "width", c.width);
            board_state_set("fb0", "height", c.height);
            board_state_set("fb0", "bpp", c.bpp);
        }
        Framebuffer fb;
        EXPECT_EQ(fb.var.xres, c.xres);
        EXPECT_EQ(fb.var.yres, c.yres);
        EXPECT_EQ(fb.var.xres_virtual, c.xres);
        EXPECT_EQ(fb.var.bits_per_pixel, c.bits);
        EXPECT_EQ(fb.fix.visual, FB_VISUAL_TRUECOLOR);
        EXPECT_EQ(fb.fix.line_length, c.line);
        EXPECT_EQ(fb.fix.smem_len, c.line * c.yres);
        // The colour layout follows the depth: with 16 bits red starts at bit 11 and green has 6
        // bits, with 32 bits red starts at bit 16 and blue has 8.
        if (c.bits == 16) {
            EXPECT_EQ(fb.var.red.offset, 11u);
            EXPECT_EQ(fb.var.green.length, 6u);
        } else {
            EXPECT_EQ(fb.var.red.offset, 16u);
            EXPECT_EQ(fb.var.blue.length, 8u);
        }
        struct stat st;
        ASSERT_EQ(kc_stat("/dev/fb0", &st), 0);
        EXPECT_EQ(uint64_t(st.st_size), uint64_t(c.line) * c.yres) << "the node is the screen's memory";
        // A mapping that would run past the screen is refused.
        errno = 0;
        // One byte more than the screen has. The second attempt has a harmless length but starts
        // where the screen's memory ends.
        EXPECT_EQ(kc_mmap(nullptr, fb.fix.smem_len + 1, PROT_READ, MAP_SHARED, fb.fd, 0), MAP_FAILED);
        EXPECT_EQ(errno, EINVAL);
        EXPECT_EQ(kc_mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fb.fd, off_t(fb.fix.smem_len)), MAP_FAILED);
    }
    TestBoard board;
    board_state_set("fb0", "visual", "3");
    Framebuffer pseudo;
    EXPECT_EQ(pseudo.fix.visual, 3u) << "a test can offer a visual that a program refuses";
}

TEST(BoardDevices, DrawingIntoTheMappedFramebufferShowsInTheBoardsPicture)
{
    TestBoard board;
    {
        Framebuffer fb;
        void *mem = kc_mmap(nullptr, fb.fix.smem_len, PROT_READ | PROT_WRITE, MAP_SHARED, fb.fd, 0);
        ASSERT_NE(mem, MAP_FAILED);
        // A default screen has 16-bit pixels and lines of 960 bytes, so pixel (x, y) is at index y
        // * 480 + x. The last one is 271 * 480 + 479 = 130559.
        auto *pixels = static_cast<uint16_t *>(mem);
        pixels[0] = 0xF800;                     // red at (0, 0)
        pixels[1] = 0x07E0;                     // green at (1, 0)
        pixels[271 * 480 + 479] = 0x001F;       // blue at the last pixel
        pixels[100 * 480 + 200] = 0xFFFF;       // white at (200, 100)
        EXPECT_EQ(kc_munmap(mem, fb.fix.smem_len), 0);
        EXPECT_EQ(kc_ioctl(fb.fd, FBIO_IPU_CLOSE, nullptr), 0);
    }
    // The first two lines come from the constructor of Framebuffer. Mapping and unmapping leave
    // none.
    EXPECT_EQ(board.read("/board/fb0.log"), "FBIOGET_VSCREENINFO\nFBIOGET_FSCREENINFO\nFBIO_IPU_CLOSE 0\n");

    std::string png = board.path("/board/fb0.png");
    // The picture is made by a separate program that is given only the board's folder, after the
    // mapping and the device are closed, so the pixels must have reached the board's files. The
    // quotes keep a path with blanks in one piece.
    std::string command = std::string(FB_PNG) + " '" + png + "' '" + board.root() + "'";
    ASSERT_EQ(system(command.c_str()), 0);
    SDL_Surface *shot = IMG_Load(png.c_str());
    ASSERT_NE(shot, nullptr) << IMG_GetError();
    // The picture is copied into a surface of known layout, so the checks do not depend on the
    // pixel format the PNG was loaded in.
    SDL_Surface *rgb = SDL_CreateRGBSurface(SDL_SWSURFACE, 480, 272, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    ASSERT_EQ(shot->w, 480);
    ASSERT_EQ(shot->h, 272);
    SDL_BlitSurface(shot, nullptr, rgb, nullptr);
    // The pitch is in bytes and the index in pixels of 4 bytes, hence the division. The mask drops
    // the top byte, which holds no colour.
    auto at = [rgb](int x, int y) { return static_cast<uint32_t *>(rgb->pixels)[y * rgb->pitch / 4 + x] & 0xFFFFFF; };
    EXPECT_EQ(at(0, 0), 0xFF0000u);
    EXPECT_EQ(at(1, 0), 0x00FF00u);
    EXPECT_EQ(at(479, 271), 0x0000FFu);
    EXPECT_EQ(at(200, 100), 0xFFFFFFu);
    // A neighbour that was never drawn stays black, so a pixel written too wide would be noticed.
    EXPECT_EQ(at(2, 0), 0x000000u);
    SDL_FreeSurface(rgb);
    SDL_FreeSurface(shot);
}

TEST(BoardState, ASetKeyReplacesItsLineInPlaceAndKeepsTheOthers)
{
    TestBoard board;
    // Reads the raw file, not through board_state_get, so the order of the lines and each newline
    // are checked too.
    auto content = [] {
        std::ifstream in(board_state_path("state"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // The steps build on each other in one file. Going from volume 15 to 3 shrinks it from 18
    // bytes to 17; without the cut a second newline would stay at the end.
    struct Step {
        const char *key, *value, *file;
    } steps[] = {
        {"power", "1", "power=1\n"},
        {"volume", "15", "power=1\nvolume=15\n"},
        {"volume", "15", "power=1\nvolume=15\n"},  // the same again
        {"power", "0", "power=0\nvolume=15\n"},
        {"volume", "3", "power=0\nvolume=3\n"},     // shorter: the old tail is cut
        {"volume", "1024", "power=0\nvolume=1024\n"},
    };
    for (const Step &s : steps) {
        board_state_set("state", s.key, s.value);
        EXPECT_EQ(content(), s.file) << s.key << "=" << s.value;
    }
    // A last line without its newline is ended when the file is written.
    std::ofstream(board_state_path("state"), std::ios::binary | std::ios::trunc) << "power=0\nvolume=1";
    // The temporary stream above is destroyed at the end of its statement, so its text is in the
    // file by now. The value set is the one already there, yet the last line must still gain its
    // newline.
    board_state_set("state", "power", "0");
    EXPECT_EQ(content(), "power=0\nvolume=1\n");
    EXPECT_EQ(board_state_get("state", "volume"), "1");
}
