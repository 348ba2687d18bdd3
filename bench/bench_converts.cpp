// Every string converter against glibc's iconv on the same 4 MiB of text of
// each encoding (but the one that prints every byte), and the memory that the simplified-Chinese area's tables
// take once loaded.
#include "tesli/areacode.h"
#include "iconv_peer.h"
#include "tesli/converts.h"

#include <benchmark/benchmark.h>
#include <iconv.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// A lower limit: the text ends with the first code that reaches 4194304 bytes, so a multi-byte
// code may carry it slightly over.
constexpr size_t kTextBytes = 4 << 20;

using Converter = int (*)(uint8_t *, uint16_t *, int);

// 4 MiB of `codes`, picked at random with a fixed seed.
struct Text {
    std::string bytes;  // zero-ended
    size_t characters = 0;
};

// `codes` must not be empty, as its size is the divisor. The fixed seed gives the same text for
// the same list, run after run. `characters` counts codes picked, and bench_ours takes it as the
// number of characters a full conversion must reach.
Text random_text(const std::vector<std::string> &codes)
{
    std::mt19937 random(2024);
    Text t;
    while (t.bytes.size() < kTextBytes) {
        t.bytes += codes[random() % codes.size()];
        ++t.characters;
    }
    return t;
}

// Lead byte first: 0x8140 becomes the bytes 0x81 0x40.
std::string pair(unsigned code) { return {char(code >> 8), char(code & 0xFF)}; }

// Double-byte codes that `lookup` maps to a character, a few ASCII letters
// among them as in real text.
std::vector<std::string> double_byte_codes(uint16_t (*lookup)(uint16_t), unsigned first, unsigned last)
{
    std::vector<std::string> codes;
    for (unsigned code = first; code <= last; ++code) {
        const uint16_t u = lookup(static_cast<uint16_t>(code));
        // Trail bytes below 0x40 are passed over, so 0x8130 is never taken. A lookup result of 0
        // or a space counts as no character.
        if ((code & 0xFF) >= 0x40 && u != 0 && u != 0x20)
            codes.push_back(pair(code));
    }
    // Each letter enters the list once and is as likely as any double-byte code, so letters are
    // rare among thousands of codes.
    for (char c = 'a'; c <= 'z'; ++c)
        codes.push_back(std::string(1, c));
    return codes;
}

std::vector<std::string> gb18030_codes()
{
    std::vector<std::string> codes = double_byte_codes(Gb18030ToUnicode, 0x8140, 0xFE4F);
    // One character in ten from the four-byte codes.
    const size_t two_byte = codes.size();
    // The limit is tested once per row of ten codes, so the list can pass it by up to nine. The
    // two loops hold 126 * 10 = 1260 codes at most.
    for (uint32_t b3 = 0x81; b3 <= 0xFE && codes.size() < two_byte * 11 / 10; ++b3)
        for (uint32_t b4 = 0x30; b4 <= 0x39; ++b4)
            codes.push_back({char(0x81), char(0x35), char(b3), char(b4)});
    return codes;
}

std::vector<std::string> utf8_codes()
{
    std::vector<std::string> codes;
    // Ends when the 16-bit counter wraps from 0xFFFF to 0; a test such as `u <= 0xFFFF` would
    // never be false.
    for (uint16_t u = 0x20; u != 0; ++u) {
        // Surrogates are no characters on their own, and iconv rejects them in UTF-8.
        if (u >= 0xD800 && u <= 0xDFFF)
            continue;
        // The source is a zero-ended string of one character. Up to U+FFFF, UTF-8 needs three
        // bytes at most, which leaves the fourth of `out` for the zero that `emplace_back` reads
        // up to.
        uint16_t src[] = {u, 0};
        uint8_t out[4];
        UnicodeToUtf8(src, out);
        codes.emplace_back(reinterpret_cast<char *>(out));
    }
    return codes;
}

// The bytes from 0x20 on that both `convert` and iconv's `charset` decode
// to a character on their own.
std::vector<std::string> single_byte_codes(Converter convert, const char *charset)
{
    std::vector<std::string> codes;
    iconv_t cd = iconv_open("UCS-2LE", charset);
    for (unsigned b = 0x20; b <= 0xFF; ++b) {
        uint8_t src[2] = {uint8_t(b), 0};
        uint16_t dest[2] = {};
        // The result must reach 2, the room given for one character and its closing zero, and the
        // character must not be 0; otherwise the byte stays out of the text.
        if (convert(src, dest, 2) < 2 || dest[0] == 0)
            continue;
        char in[1] = {char(b)}, out[8];
        char *i = in, *o = out;
        size_t in_left = 1, out_left = sizeof out;
        // Puts the descriptor back in its initial state, so that a byte refused earlier cannot
        // affect this one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // iconv must both succeed and consume the byte. A byte that either side refuses would keep
        // that side from converting the whole text.
        if (iconv(cd, &i, &in_left, &o, &out_left) != size_t(-1) && in_left == 0)
            codes.emplace_back(1, char(b));
    }
    iconv_close(cd);
    return codes;
}

// Gives utf8_to_unicode2 the three-argument shape of `Converter`; the count of invalid sequences
// is dropped.
int utf8_counting(uint8_t *src, uint16_t *dest, int dest_len)
{
    int invalid = 0;
    return utf8_to_unicode2(src, dest, dest_len, &invalid);
}

struct Subject {
    const char *name;
    const char *charset;  // iconv's name
    Converter convert;
    Text text;
};

std::vector<Subject> &subjects()
{
    static std::vector<Subject> all;
    return all;
}

// Standard output goes nowhere while it lives: str_gb18030_to_unicode
// announces every call.
class Hushed {
public:
    // The flush comes before the descriptor is saved and replaced, so that text already buffered
    // still reaches the real output.
    Hushed() : saved_((std::fflush(stdout), dup(1)))
    {
        const int null = open("/dev/null", O_WRONLY);
        // Descriptor 1 now refers to /dev/null by itself, so the extra descriptor can be closed.
        dup2(null, 1);
        close(null);
    }
    ~Hushed()
    {
        // Flushed while descriptor 1 is still /dev/null; after the `dup2` below, the converter's
        // buffered messages would appear among the results.
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
    }
    // A copy would restore and close the same saved descriptor a second time.
    Hushed(const Hushed &) = delete;
    Hushed &operator=(const Hushed &) = delete;

private:
    int saved_;
};

void bench_ours(benchmark::State &state, const Subject *s)
{
    // A copy, because the converters take a pointer to non-const bytes and the subject's text is
    // shared.
    std::string src = s->text.bytes;
    // One unit more than the characters, for a closing zero. The converter is given this size in
    // 16-bit units, not in bytes.
    std::vector<uint16_t> dest(s->text.characters + 1);
    const Hushed hushed;
    for (auto _ : state) {
        const int n = s->convert(reinterpret_cast<uint8_t *>(src.data()), dest.data(),
                                 static_cast<int>(dest.size()));
        benchmark::DoNotOptimize(n);
        // A converter that stops early would look fast, so a short result is reported as an error
        // instead of a rate.
        if (n < static_cast<int>(s->text.characters)) {
            state.SkipWithError("the text did not convert whole");
            break;
        }
    }
    // Counts encoded bytes read, not the 16-bit units written.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * src.size()));
}

void bench_iconv(benchmark::State &state, const Subject *s)
{
    bench_iconv_decode(state, s->charset, s->text.bytes, s->text.characters);
}

// Keeps the rates of each pair and prints their ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            // The counter that SetBytesProcessed makes; a run without it leaves no rate.
            const auto rate = r.counters.find("bytes_per_second");
            if (rate != r.counters.end())
                rates_[r.benchmark_name()] = rate->second.value;
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-28s %10s %10s %7s\n", "converter", "ours MB/s", "iconv MB/s", "ratio");
        double slowest = 1e9;
        const char *slowest_name = "";
        for (const Subject &s : subjects()) {
            const double ours = rates_[std::string("ours/") + s.name] / 1e6;
            const double theirs = rates_[std::string("iconv/") + s.name] / 1e6;
            // 300 MB/s against iconv's 200 gives 1.50. A missing iconv rate gives 0, which also
            // makes that converter the slowest.
            const double ratio = theirs > 0 ? ours / theirs : 0;
            std::printf("%-28s %10.1f %10.1f %7.2f\n", s.name, ours, theirs, ratio);
            if (ratio < slowest)
                slowest = ratio, slowest_name = s.name;
        }
        std::printf("slowest against iconv: %.2f (%s); goal at least 1.00\n", slowest, slowest_name);
        std::printf("not measured: str_iso_8859_15_to_unicode (prints every byte), ksc_to_unicode (no table), "
                    "local_to_unicode (one of the above by area)\n");
    }

private:
    std::map<std::string, double> rates_;
};

// Large allocations are mapped outside the arenas and appear only in `hblkhd`, so `uordblks` alone
// would miss big tables.
size_t heap_in_use()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

}  // namespace

int main(int argc, char **argv)
{
    if (chdir(TESLI_READER_DIR "/bin") != 0) {
        std::perror(TESLI_READER_DIR "/bin");
        return 1;
    }
    // The simplified-Chinese area loads its three tables.
    tavk_set_areacode(AREA_CODE_SC, AREA_CODE_SC);
    // Measured around this one load, before the other tables and the texts below add to the heap.
    const size_t before = heap_in_use();
    if (convert_init_local() != 1)
        return 1;
    const size_t sc_bytes = heap_in_use() - before;
    // 506864 + 262144 = 769008 bytes. The figure is printed beside the limit and does not affect
    // the exit status.
    std::printf("\nSC area tables with their indexes: %zu bytes; allowed %d + %d = %d bytes\n", sc_bytes,
                506864, 256 * 1024, 506864 + 256 * 1024);
    // Must come before the subjects are built, as their code lists already call the lookups and
    // converters.
    if (convert_init(0xF9F) != 1)
        return 1;

    // Rows with the same code list get identical text, since each call seeds anew; the two UTF-8
    // rows can therefore be compared directly.
    subjects() = {
        {"gb18030_to_unicode", "GB18030", gb18030_to_unicode, random_text(gb18030_codes())},
        {"str_Big5ToUnicode", "BIG5", str_Big5ToUnicode,
         random_text(double_byte_codes(Big5ToUnicode, 0xA140, 0xF9FE))},
        {"str_Cp949_to_unicode", "CP949", str_Cp949_to_unicode,
         random_text(double_byte_codes(Cp949ToUnicode, 0x8141, 0xFDFE))},
        {"str_Cp932_to_unicode", "CP932", str_Cp932_to_unicode,
         random_text(double_byte_codes(Cp932ToUnicode, 0x8140, 0xFC4B))},
        {"utf8_to_unicode", "UTF-8", utf8_to_unicode, random_text(utf8_codes())},
        {"utf8_to_unicode2", "UTF-8", utf8_counting, random_text(utf8_codes())},
        {"big5_to_unicode", "BIG5", big5_to_unicode, random_text(double_byte_codes(Big5ToUnicode, 0xA140, 0xF9FE))},
        {"str_gb18030_to_unicode", "GB18030", str_gb18030_to_unicode,
         random_text(double_byte_codes(Gb18030ToUnicode, 0x8140, 0xFE4F))},
    };
    const struct {
        const char *name, *charset;
        Converter convert;
    } single_byte[] = {
        {"str_koi8r_to_unicode", "KOI8-R", str_koi8r_to_unicode},
        {"str_windows_1251_to_unicode", "CP1251", str_windows_1251_to_unicode},
        {"str_Windows_1258_to_unicode", "CP1258", str_Windows_1258_to_unicode},
        {"str_iso_8859_1_to_unicode", "ISO-8859-1", str_iso_8859_1_to_unicode},
        {"str_iso_8859_2_to_unicode", "ISO-8859-2", str_iso_8859_2_to_unicode},
        {"str_iso_8859_5_to_unicode", "ISO-8859-5", str_iso_8859_5_to_unicode},
        {"str_iso_8859_6_to_unicode", "ISO-8859-6", str_iso_8859_6_to_unicode},
        {"str_iso_8859_7_to_unicode", "ISO-8859-7", str_iso_8859_7_to_unicode},
        {"str_iso_8859_8_to_unicode", "ISO-8859-8", str_iso_8859_8_to_unicode},
        {"str_iso_8859_9_to_unicode", "ISO-8859-9", str_iso_8859_9_to_unicode},
        {"str_iso_8859_11_to_unicode", "ISO-8859-11", str_iso_8859_11_to_unicode},
    };
    // The text depends on both the converter and the charset, so it is built per row from the
    // bytes that both accept.
    for (const auto &b : single_byte)
        subjects().push_back({b.name, b.charset, b.convert, random_text(single_byte_codes(b.convert, b.charset))});
    // Each benchmark keeps a pointer into the vector, so every subject must be added before this
    // loop.
    for (const Subject &s : subjects()) {
        // RatioReporter finds the rates by these "ours/" and "iconv/" prefixes; a prefix changed
        // in one place only would give 0.
        benchmark::RegisterBenchmark((std::string("ours/") + s.name).c_str(), bench_ours, &s)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("iconv/") + s.name).c_str(), bench_iconv, &s)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Only after the runs, which still convert.
    convert_uninit();
    return 0;
}
