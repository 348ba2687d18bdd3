/*
 * Checks png_picture_decode against SDL_image on PNGs built in memory. make_png lays out the
 * chunks and compresses the rows itself, so a test can pick kind and size, then cut or change
 * bytes. Each test reads two answers, the surface and `taken`: a surface with taken true is a
 * decoded picture, null with taken true is a refused one, and null with taken false leaves the
 * data to SDL_image. The fixture sets a video mode because the display-format comparisons need
 * one.
 */
#include "png_picture.h"
#include "pictures.h"

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/resource.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

void put_be32(std::string &out, uint32_t v)
{
    // Most significant byte first, as PNG stores its integers: 480 (0x1E0) becomes 00 00 01 E0.
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char(v >> shift & 0xFF);
}

void put_chunk(std::string &png, const char *type, const std::string &body)
{
    // The length counts the body alone, while the CRC below covers type and body; neither covers
    // the length field.
    put_be32(png, uint32_t(body.size()));
    std::string typed = std::string(type, 4) + body;
    png += typed;
    put_be32(png, uint32_t(crc32(0, reinterpret_cast<const Bytef *>(typed.data()), uInt(typed.size()))));
}

struct Kind {
    int colour;  // PNG colour type: 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    int depth;   // bits a sample
    // Adds a tRNS chunk; make_png gives it a form for palette and one for RGB.
    bool transparent_colour;
    bool interlaced;
};

int channels(int colour) { return colour == 2 ? 3 : colour == 6 ? 4 : colour == 4 ? 2 : 1; }

// A w x h PNG of `kind`, each sample a different value, every row unfiltered,
// interlaced in Adam7's seven passes where asked.
std::string make_png(const Kind &kind, int w, int h)
{
    // Whole bytes only: depths 8 and 16 work, a smaller depth would give 0 bytes a pixel. RGBA of
    // 16 bits has 4 x 2 = 8.
    const int bytes_per_sample = kind.depth / 8;
    const int pixel_bytes = channels(kind.colour) * bytes_per_sample;
    auto pixel = [&](int x, int y) {
        std::string p;
        // A palette pixel is an index 0 to 3, within the four PLTE entries below. Otherwise each
        // byte has its own offset, so swapped channels show: RGB pixel (1, 0) is 37, 126, 215.
        for (int i = 0; i < pixel_bytes; ++i)
            p += char(kind.colour == 3 ? (x + y) % 4 : (x * 37 + y * 11 + i * 89) & 0xFF);
        return p;
    };
    struct Pass {
        int x0, y0, dx, dy;
    };
    // Start column and row, then the steps. Of a 15 x 9 picture the first pass takes columns 0 and
    // 8 of rows 0 and 8, the last all columns of rows 1, 3, 5 and 7.
    const std::vector<Pass> passes = kind.interlaced ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8},
                                                                         {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2},
                                                                         {0, 1, 1, 2}}
                                                     : std::vector<Pass>{{0, 0, 1, 1}};
    std::string raw;
    for (const Pass &p : passes) {
        // A pass without columns has no rows in the stream, so not even filter bytes may be
        // written for it. A pass without rows ends by the loop condition below.
        if (p.x0 >= w)
            continue;
        for (int y = p.y0; y < h; y += p.dy) {
            // Each row of each pass starts with its filter type; 0 is unfiltered.
            raw += '\0';
            for (int x = p.x0; x < w; x += p.dx)
                raw += pixel(x, y);
        }
    }
    std::string packed(compressBound(uLong(raw.size())), '\0');
    // In and out: the room on entry, the compressed length afterwards, to which the string is then
    // cut.
    uLongf packed_size = uLongf(packed.size());
    compress2(reinterpret_cast<Bytef *>(&packed[0]), &packed_size, reinterpret_cast<const Bytef *>(raw.data()),
              uLong(raw.size()), 6);
    packed.resize(packed_size);

    std::string png = "\x89PNG\r\n\x1a\n", header;
    put_be32(header, uint32_t(w));
    put_be32(header, uint32_t(h));
    // Depth, colour type, compression 0, filter method 0 and interlace method: with the two sizes,
    // the 13 bytes of an IHDR.
    header += {char(kind.depth), char(kind.colour), 0, 0, char(kind.interlaced ? 1 : 0)};
    put_chunk(png, "IHDR", header);
    if (kind.colour == 3)
        put_chunk(png, "PLTE", std::string("\x10\x20\x30\x40\x50\x60\x70\x80\x90\xA0\xB0\xC0", 12));
    // After PLTE and before IDAT, as PNG orders them. A palette gets alpha 0 for index 0, RGB one
    // colour of three 16-bit samples of 7. The explicit lengths keep the zero bytes.
    if (kind.transparent_colour)
        put_chunk(png, "tRNS", kind.colour == 3 ? std::string("\x00", 1) : std::string("\0\x07\0\x07\0\x07", 6));
    // Two IDAT chunks, as large pictures come.
    put_chunk(png, "IDAT", packed.substr(0, packed.size() / 2));
    put_chunk(png, "IDAT", packed.substr(packed.size() / 2));
    put_chunk(png, "tEXt", std::string("Comment\0made here", 17));
    put_chunk(png, "IEND", "");
    return png;
}

SDL_Surface *sdl_image_of(const std::string &png)
{
    // The 1 makes SDL_image close the stream. The caller frees the surface.
    return IMG_Load_RW(SDL_RWFromConstMem(png.data(), int(png.size())), 1);
}

// The same surface: size, format, flags, colour key, alpha and every pixel.
void expect_same_surface(SDL_Surface *ours, SDL_Surface *sdl)
{
    // A failed ASSERT leaves only this helper; the calling test goes on and still frees its
    // surfaces.
    ASSERT_NE(ours, nullptr);
    ASSERT_NE(sdl, nullptr);
    EXPECT_EQ(ours->w, sdl->w);
    EXPECT_EQ(ours->h, sdl->h);
    EXPECT_EQ(ours->flags, sdl->flags);
    const SDL_PixelFormat *a = ours->format, *b = sdl->format;
    EXPECT_EQ(a->BitsPerPixel, b->BitsPerPixel);
    EXPECT_EQ(a->Rmask, b->Rmask);
    EXPECT_EQ(a->Gmask, b->Gmask);
    EXPECT_EQ(a->Bmask, b->Bmask);
    EXPECT_EQ(a->Amask, b->Amask);
    EXPECT_EQ(a->colorkey, b->colorkey);
    EXPECT_EQ(a->alpha, b->alpha);
    // Rows are compared only when both surfaces have the same shape; a mismatch has already failed
    // above.
    if (ours->w == sdl->w && ours->h == sdl->h && a->BytesPerPixel == b->BytesPerPixel) {
        EXPECT_EQ(first_differing_row(ours, sdl), -1);
    }
}

class PngPicture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
        // SDL_DisplayFormatAlpha needs a current video mode.
        ASSERT_NE(SDL_SetVideoMode(480, 272, 16, SDL_SWSURFACE), nullptr);
    }
    void TearDown() override { SDL_Quit(); }
};

}  // namespace

TEST_F(PngPicture, EveryPlainPngDecodesAsSdlImageAndItsDisplayFormatMakeIt)
{
    const struct {
        const char *name;
        Kind kind;
        int w, h;
    } cases[] = {
        {"RGB", {2, 8, false, false}, 37, 11},
        {"RGBA", {6, 8, false, false}, 37, 11},
        {"RGB interlaced", {2, 8, false, true}, 15, 9},
        {"RGB of six columns", {2, 8, false, false}, 6, 5},
        {"RGBA interlaced", {6, 8, false, true}, 13, 9},
        {"RGBA one pixel", {6, 8, false, false}, 1, 1},
        {"RGB as wide as the screen", {2, 8, false, false}, 480, 3},
        {"RGBA as wide as a surface can be", {6, 8, false, false}, 16383, 1},
    };
    // 37 RGB columns take 111 bytes and six take 18, so neither row fills its 4-byte aligned
    // pitch. At 16383 columns an RGBA row is 65532 bytes, the most that fits SDL's 16-bit pitch.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string png = make_png(c.kind, c.w, c.h);
        SDL_Surface *sdl = sdl_image_of(png);
        ASSERT_NE(sdl, nullptr) << IMG_GetError();
        for (PngForm form : {PngForm::AS_LOADED, PngForm::DISPLAY_ALPHA}) {
            SCOPED_TRACE(form == PngForm::AS_LOADED ? "as loaded" : "display format with alpha");
            // Starts as the opposite of what is expected, so the decoder must set it.
            bool taken = false;
            SDL_Surface *ours = png_picture_decode(png.data(), png.size(), form, &taken);
            EXPECT_TRUE(taken);
            SDL_Surface *expected = form == PngForm::AS_LOADED ? sdl : SDL_DisplayFormatAlpha(sdl);
            expect_same_surface(ours, expected);
            // As loaded, `expected` is `sdl` itself, which the second form still needs; only a
            // converted copy is freed here.
            if (expected != sdl)
                SDL_FreeSurface(expected);
            SDL_FreeSurface(ours);
        }
        SDL_FreeSurface(sdl);
    }
}

TEST_F(PngPicture, OtherKindsAreLeftToSdlImageUndecoded)
{
    const struct {
        const char *name;
        std::string data;
    } cases[] = {
        {"grey", make_png({0, 8, false, false}, 5, 4)},
        {"grey and alpha", make_png({4, 8, false, false}, 5, 4)},
        {"palette", make_png({3, 8, false, false}, 5, 4)},
        {"palette with a transparent index", make_png({3, 8, true, false}, 5, 4)},
        {"RGB with a transparent colour", make_png({2, 8, true, false}, 5, 4)},
        {"RGBA of 16 bits", make_png({6, 16, false, false}, 5, 4)},
        {"a BMP", "BM" + std::string(60, '\0')},
        {"too short for a signature", "\x89PNG"},
        {"nothing", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (PngForm form : {PngForm::AS_LOADED, PngForm::DISPLAY_ALPHA}) {
            // Starts true here, so that leaving it untouched fails.
            bool taken = true;
            EXPECT_EQ(png_picture_decode(c.data.data(), c.data.size(), form, &taken), nullptr);
            EXPECT_FALSE(taken);
        }
    }
}

TEST_F(PngPicture, ADamagedPngIsNoPictureAsSdlImageMakesNoneAndACutTailIsNoDamage)
{
    const std::string good = make_png({6, 8, false, false}, 20, 10);
    const size_t first_idat = good.find("IDAT");
    auto flipped = [&](size_t at) {
        std::string bad = good;
        // Flips one bit, so the byte surely differs while the chunk's stored CRC stays the same.
        bad[at] = char(bad[at] ^ 0x40);
        return bad;
    };
    const struct {
        const char *name;
        std::string data;
    } cases[] = {
        {"cut in its pixels", good.substr(0, first_idat + 20)},
        {"a pixel byte changed (the chunk's CRC fails)", flipped(first_idat + 10)},
        {"an IHDR byte changed", flipped(20)},
    };
    // Counted from the type field, the cut keeps 16 bytes of pixel data. Byte 20 is the top byte
    // of the height (8 signature, 4 length, 4 type, 4 width), so 10 rows become 1073741834.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Surface *sdl = sdl_image_of(c.data);
        EXPECT_EQ(sdl, nullptr);
        SDL_FreeSurface(sdl);
        for (PngForm form : {PngForm::AS_LOADED, PngForm::DISPLAY_ALPHA}) {
            bool taken = false;
            EXPECT_EQ(png_picture_decode(c.data.data(), c.data.size(), form, &taken), nullptr);
            EXPECT_TRUE(taken);
        }
    }
    // Whatever follows the pixels is not read.
    const std::string cut = good.substr(0, good.find("tEXt") - 4);
    // `cut` ends with the last IDAT's CRC: the 4 bytes taken off before the type are the tEXt
    // length.
    SDL_Surface *sdl = sdl_image_of(cut);
    bool taken = false;
    SDL_Surface *ours = png_picture_decode(cut.data(), cut.size(), PngForm::AS_LOADED, &taken);
    EXPECT_TRUE(taken);
    expect_same_surface(ours, sdl);
    SDL_FreeSurface(ours);
    SDL_FreeSurface(sdl);
}

TEST_F(PngPicture, AChunkClaimingMoreThanTheFileHoldsIsDamageForEveryKindAndTakesNoMemory)
{
    // A text chunk of 1.5 GB before the pixels, in a file of 70 bytes: of a
    // kind decoded here, and of one (a palette) that would go to SDL_image,
    // whose libpng allocates it and never ends.
    for (const Kind &kind : {Kind{6, 8, false, false}, Kind{3, 8, false, false}}) {
        SCOPED_TRACE(kind.colour);
        const std::string whole = make_png(kind, 4, 3);
        std::string png = whole.substr(0, whole.find("IDAT") - 4);
        // 1610612736 is a length PNG allows, so only comparing it with the bytes left (27 of the
        // body) shows the damage.
        put_be32(png, 0x60000000u);
        png += "tEXtComment";
        png += std::string(20, 'x');
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        bool taken = false;
        EXPECT_EQ(png_picture_decode(png.data(), png.size(), PngForm::AS_LOADED, &taken), nullptr);
        getrusage(RUSAGE_SELF, &after);
        // True for the palette too, though an intact one gives false: the damage must not be
        // passed on to SDL_image.
        EXPECT_TRUE(taken);
        // ru_maxrss is the process's peak, so the difference is how far the call raised it: under
        // 64 MiB.
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024);  // KiB
    }
}

TEST_F(PngPicture, APictureWiderThanASurfaceCanBeIsNone)
{
    // One column more than the widest case above: 16384 x 4 = 65536 bytes a row, one too many for
    // a 16-bit pitch.
    const std::string wide = make_png({6, 8, false, false}, 16384, 1);
    SDL_Surface *sdl = sdl_image_of(wide);
    EXPECT_EQ(sdl, nullptr);
    SDL_FreeSurface(sdl);
    bool taken = false;
    EXPECT_EQ(png_picture_decode(wide.data(), wide.size(), PngForm::DISPLAY_ALPHA, &taken), nullptr);
    EXPECT_TRUE(taken);
}
