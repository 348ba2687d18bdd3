// No C++ exception leaves the library through its C interface: with every
// allocation of operator new failing, the calls that build paths or reach the
// device services skip their work silently.
#include "tesli/app_recent.h"
#include "tesli/converts.h"
#include "tesli/sdl_font.h"

#include "test_board.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <new>

namespace {

bool failing = false;

// Runs fn with operator new failing.
template <class Fn> void without_memory(Fn fn)
{
    failing = true;
    fn();
    failing = false;
}

}  // namespace

void *operator new(size_t n)
{
    if (failing)
        throw std::bad_alloc();
    if (void *p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, size_t) noexcept { std::free(p); }

TEST(TesliNoThrow, FailedAllocationsStayInsideTheLibrary)
{
    ASSERT_EQ(chdir(TESLI_READER_DIR "/bin"), 0);
    int loaded = 0;
    without_memory([&] { loaded = convert_init(0xA00); });
    EXPECT_EQ(loaded, 1) << "a table that could not be opened is skipped";
    EXPECT_EQ(convert_init(0xA00), 1);
    uint8_t byte = 0xA1;
    EXPECT_EQ(Iso_8859_2_to_unicode(&byte), 0x0104);
    convert_uninit();

    TestBoard board;
    std::filesystem::create_directories(board.path("/usr/local/etc"));
    unsigned char book[] = "/mnt/sd/books/a long book name.txt";
    without_memory([&] { app_update_recent(book); });
    EXPECT_FALSE(board.exists("/usr/local/etc/recent.dat")) << "skipped";
    recent_t list;
    without_memory([&] { app_get_recent(&list); });
    EXPECT_EQ(list.book_num, 0);
    app_update_recent(book);
    EXPECT_TRUE(board.exists("/usr/local/etc/recent.dat"));

    board.put_font();
    ASSERT_EQ(sdl_ttf_init(), 0);
    int opened = 0;
    without_memory([&] { opened = sdl_open_font("/usr/share/fonts/vx31.ttf", 12); });
    EXPECT_EQ(opened, -1);
    EXPECT_EQ(sdl_open_font("/usr/share/fonts/vx31.ttf", 12), 0);
    sdl_close_font();
    sdl_ttf_free();
}
