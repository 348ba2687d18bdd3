// The library's loaders take a FIFO (with or without a writer), a folder or
// a link to a FIFO for no file, and their read ends: the book's detection,
// the code tables, pictures, the font, music and sound effects.
#include "tesli/converts.h"
#include "tesli/detect.h"
#include "tesli/sdl_font.h"
#include "tesli/sdl_image.h"
#include "tesli/sdl_sound.h"

#include "special_files.h"
#include "test_board.h"
#include "wav_header.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// A short 16-bit mono WAV at 22050 Hz.
std::string wav()
{
    // 2000 zero bytes are 1000 samples of 16 bits, about 45 ms of silence at 22050 Hz.
    const std::string samples(2000, '\0');
    unsigned char header[WAV_HEADER_SIZE];
    pcm_wav_header(header, 1, 22050, 16, uint32_t(samples.size()));
    return std::string(reinterpret_cast<const char *>(header), sizeof header) + samples;
}

// One loader: what it makes of the file at `device_path`; true when it
// loaded something (and freed it again).
struct Loader {
    const char *name;
    const char *device_path;
    // Builds the bytes of a regular file this loader accepts. It takes the board because the
    // picture and the font are read back from there.
    std::string (*contents)(const TestBoard &);
    // Has to release what it loads, because the test calls it again for every kind of special
    // file.
    bool (*load)(const TestBoard &, const char *device_path);
};

class TesliSpecialFiles : public testing::Test {
protected:
    void SetUp() override
    {
        // Without the parachute, which would ignore the deadline's SIGALRM.
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_NOPARACHUTE), 0) << SDL_GetError();
        ASSERT_NE(SDL_SetVideoMode(64, 64, 32, 0), nullptr);
        ASSERT_EQ(sdl_audio_init(), 0);
        ASSERT_EQ(sdl_ttf_init(), 0);
        // The sdl_open_font entry copies its regular file from the board's vx31.ttf, so the font
        // has to be in place before a test body runs.
        board.put_font();
    }
    void TearDown() override
    {
        // The sdl_open_font entry leaves its font open, so it is closed here, ahead of the font
        // library and SDL itself.
        sdl_close_font();
        sdl_ttf_free();
        Mix_CloseAudio();
        SDL_Quit();
    }
    TestBoard board;
};

std::string bmp(const TestBoard &board)
{
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 3, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    const std::string at = board.path("/mnt/memory/picture.bmp");
    // SDL_SaveBMP opens the host path directly and creates no folders, so the folder has to exist
    // first.
    std::filesystem::create_directories(board.path("/mnt/memory"));
    SDL_SaveBMP(s, at.c_str());
    SDL_FreeSurface(s);
    return board.read("/mnt/memory/picture.bmp");
}

const Loader LOADERS[] = {
    {"DetectCharSet", "/mnt/memory/book.txt", [](const TestBoard &) { return std::string("plain ASCII text of a book"); },
     [](const TestBoard &b, const char *path) {
         // DetectCharSet is given the host path, while the other loaders get the device path as it
         // is.
         std::string host = b.path(path);
         return DetectCharSet(host.data()) != 0;
     }},
    {"load_image", "/mnt/memory/cover.bmp", bmp,
     [](const TestBoard &, const char *path) {
         SDL_Surface *s = load_image(const_cast<char *>(path));
         // Runs for a failed load too, with a null pointer; afterwards s is only compared, never
         // read.
         sdl_image_free(s);
         return s != nullptr;
     }},
    {"sdl_open_font", "/usr/share/fonts/other.ttf",
     [](const TestBoard &b) { return b.read("/usr/share/fonts/vx31.ttf"); },
     [](const TestBoard &, const char *path) { return sdl_open_font(path, 12) == 0; }},
    {"sdl_load_music", "/mnt/memory/song.wav", [](const TestBoard &) { return wav(); },
     [](const TestBoard &, const char *path) {
         Mix_Music *m = sdl_load_music(const_cast<char *>(path));
         sdl_free_music(m);
         return m != nullptr;
     }},
    {"sdl_load_chunk", "/mnt/memory/click.wav", [](const TestBoard &) { return wav(); },
     [](const TestBoard &, const char *path) {
         Mix_Chunk *c = sdl_load_chunk(const_cast<char *>(path));
         sdl_free_chunk(c);
         return c != nullptr;
     }},
};

}  // namespace

TEST_F(TesliSpecialFiles, EveryLoaderTakesASpecialFileForNoFileAndReturns)
{
    for (const Loader &l : LOADERS) {
        SCOPED_TRACE(l.name);
        // The regular file goes first: its successful load shows that path and contents are right,
        // so a later refusal can only come from the kind of file planted there.
        board.write(l.device_path, l.contents(board));
        EXPECT_TRUE(l.load(board, l.device_path)) << "the regular file loads";
        for (Special kind : EVERY_SPECIAL) {
            SCOPED_TRACE(special_name(kind));
            SpecialFile planted(board, l.device_path, kind, l.contents(board).substr(0, 64));
            // Declared after planted and so destroyed before it: the deadline covers the load, but
            // not planted's destructor.
            const ReadDeadline deadline;
            EXPECT_FALSE(l.load(board, l.device_path));
        }
    }
}

TEST_F(TesliSpecialFiles, ACodeTableThatIsNoFileIsSkipped)
{
    // The tables lie in "../share/" of the reader's folder.
    const std::string bin = board.path("/usr/local/apps/read/bin");
    // The bin folder must exist even though it stays empty, since "../share/" is resolved from the
    // working directory.
    std::filesystem::create_directories(bin);
    // The working directory belongs to the whole process, so it is saved here and restored at the
    // end for the tests that follow. getcwd allocates the buffer itself, hence the free.
    char *before = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(bin.c_str()), 0);
    const char *table = "/usr/local/apps/read/share/iso_8859_2_unicode_tbl.bin";
    uint8_t byte = 0xA1;
    for (Special kind : EVERY_SPECIAL) {
        SCOPED_TRACE(special_name(kind));
        SpecialFile planted(board, table, kind, std::string(64, 'x'));
        const ReadDeadline deadline;
        // The result 1 does not tell whether a table was loaded; only the lookup of 0xA1 giving 0
        // shows that it is absent.
        EXPECT_EQ(convert_init(0x200), 1) << "skipped as a file that cannot be opened";
        EXPECT_EQ(Iso_8859_2_to_unicode(&byte), 0) << "and absent";
        // Each kind of special file has to start with no tables left from the round before.
        convert_uninit();
    }
    EXPECT_EQ(chdir(before), 0);
    std::free(before);
}
