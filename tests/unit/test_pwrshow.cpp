// The power picture on boards with framebuffers of several geometries: the
// screen memory afterwards, byte for byte, against the picture's bytes.
#include "pwrshow.h"
#include "test_board.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

const char *const LCD_FLUSH = "/proc/jz/lcd_flush";
const std::string PICTURE(reinterpret_cast<const char *>(vx31_bootpic1), sizeof vx31_bootpic1);

// A board whose framebuffer has this geometry and memory full of 0x55 bytes.
void framebuffer(const TestBoard &board, int width, int height, int bpp)
{
    board.write("/board/fb0", "width=" + std::to_string(width) + "\nheight=" + std::to_string(height) +
                                  "\nbpp=" + std::to_string(bpp) + "\n");
    board.write("/dev/fb0", std::string(size_t(width) * height * bpp / 8, '\x55'));
    board.write(LCD_FLUSH, "0");
}

uint16_t pixel_at(const std::string &memory, size_t index)
{
    return uint16_t(uint8_t(memory[2 * index]) | uint8_t(memory[2 * index + 1]) << 8);
}

}  // namespace

// The array is the source picture in RGB565, little-endian, row by row: the
// picture as SDL converts it to a 16-bit 5-6-5 surface.
TEST(Pwrshow, ThePixelArrayIsTheSourcePicture)
{
    SDL_Surface *source = IMG_Load(PWRSHOW_PICTURE);
    ASSERT_NE(source, nullptr) << IMG_GetError();
    ASSERT_EQ(source->w, 480);
    ASSERT_EQ(source->h, 272);
    SDL_Surface *rgb565 = SDL_CreateRGBSurface(SDL_SWSURFACE, 480, 272, 16, 0xF800, 0x07E0, 0x001F, 0);
    SDL_SetAlpha(source, 0, 255);
    ASSERT_EQ(SDL_BlitSurface(source, nullptr, rgb565, nullptr), 0);
    int rows = 0;
    for (int y = 0; y < 272; ++y)
        rows += memcmp(static_cast<Uint8 *>(rgb565->pixels) + y * rgb565->pitch, PICTURE.data() + y * 960, 960) != 0;
    EXPECT_EQ(rows, 0) << "rows differ from the source picture";
    EXPECT_EQ(PICTURE[0], char(vx31_bootpic1[0] & 0xFF)) << "least significant byte first";
    // A blue ground.
    Uint8 r, g, b;
    SDL_GetRGB(vx31_bootpic1[0], rgb565->format, &r, &g, &b);
    EXPECT_GT(b, 2 * r);
    EXPECT_GT(b, g);
    SDL_FreeSurface(rgb565);
    SDL_FreeSurface(source);
}

TEST(Pwrshow, TheScreenHoldsAsMuchOfThePictureAsFits)
{
    const struct {
        int width, height, bpp;
        size_t copied;  // bytes of the picture at the start of the memory
    } cases[] = {
        {480, 272, 16, 261120},  // the whole picture, pixel for pixel
        {320, 240, 16, 153600},  // the first 320 x 240 x 2 bytes: the rows shear
        {480, 272, 32, 261120},  // never more than the picture has
        {800, 480, 16, 261120},
        {160, 120, 16, 38400},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.bpp);
        TestBoard board;
        framebuffer(board, c.width, c.height, c.bpp);
        EXPECT_EQ(pwrshow_run(0), 0);
        std::string memory = board.read("/dev/fb0");
        size_t size = size_t(c.width) * c.height * c.bpp / 8;
        ASSERT_EQ(memory.size(), size);
        EXPECT_TRUE(memory.compare(0, c.copied, PICTURE, 0, c.copied) == 0) << "picture bytes";
        EXPECT_EQ(memory.substr(c.copied), std::string(size - c.copied, '\x55')) << "bytes after the picture";
        EXPECT_EQ(board.read(LCD_FLUSH), "1");
    }
}

// On the 320-wide screen, its second row starts with the picture's first row
// from pixel 320 on, and its last pixel is the picture's pixel 76799.
TEST(Pwrshow, OnA320By240ScreenEachRowShowsPartOfAPictureRow)
{
    TestBoard board;
    framebuffer(board, 320, 240, 16);
    ASSERT_EQ(pwrshow_run(0), 0);
    std::string memory = board.read("/dev/fb0");
    for (int x = 0; x < 160; ++x)
        ASSERT_EQ(pixel_at(memory, 320 + x), vx31_bootpic1[320 + x]) << x;
    for (int x = 160; x < 320; ++x)
        ASSERT_EQ(pixel_at(memory, 320 + x), vx31_bootpic1[480 + x - 160]) << x;
    EXPECT_EQ(pixel_at(memory, 320 * 240 - 1), vx31_bootpic1[76799]);
}

TEST(Pwrshow, WithoutAFramebufferNothingIsDrawn)
{
    TestBoard board;
    board.write(LCD_FLUSH, "0");
    board.remove("/dev/fb0");
    EXPECT_EQ(pwrshow_run(0), 1);
    EXPECT_EQ(board.read(LCD_FLUSH), "0");
    EXPECT_FALSE(board.exists("/dev/fb0"));
}
