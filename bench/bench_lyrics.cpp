// lrcParse of lyrics files of 1000, 2000 and 10000 lines (one timed line per
// line, sixteen Chinese characters each) in UTF-8 and in GB18030, each
// against glibc's iconv decoding the same bytes to UCS-2; 2000 UTF-8 lines in
// falling time order, and out of order with four lines to each second (whose
// order only the exchanges decide); and one get_lyric_by_time lookup of the
// list's last line against a binary search over the same times. Goal:
// lrcParse within 1.5 times iconv's decoding of the same file.
#include "lyrics.h"
#include "iconv_peer.h"

#include "program.h"
#include "tesli/converts.h"
#include "tesli/detect.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kLines = 2000;  // unless a subject says otherwise
constexpr int kCharactersPerLine = 16;

// Common characters, all in GB2312 and so in GB18030's two-byte codes.
const char kCommon[] =
    "的一是不了人我在有他这中大来上国个到说们为子和你地出道也时年得就那要下以生会自着去之过家学对可"
    "她里后小么心多天而能好都然没日于起还发成事只作当想看文无开手十用主行方又如前所本见经头面公同三已"
    "老从动两长知民样现分将外但身些与高意进把法此实回二理美点月明";

enum class Times { RISING, FALLING, TIED };

std::string lines_in_time_order(Times order, int lines = kLines)
{
    std::vector<std::string> characters;
    for (size_t i = 0; i + 3 <= sizeof kCommon - 1; i += 3)
        characters.emplace_back(kCommon + i, 3);
    std::mt19937 random(2024);
    std::string text;
    for (int line = 0; line < lines; ++line) {
        const int centiseconds = order == Times::RISING    ? line * 250
                                 : order == Times::FALLING ? (lines - 1 - line) * 250
                                                           : line * 7919 % (lines / 4) * 100;
        char tag[32];
        std::snprintf(tag, sizeof tag, "[%02d:%02d.%02d]", centiseconds / 6000, centiseconds / 100 % 60,
                      centiseconds % 100);
        text += tag;
        for (int c = 0; c < kCharactersPerLine; ++c)
            text += characters[random() % characters.size()];
        text += "\r\n";
    }
    return text;
}

std::string to_gb18030(const std::string &utf8)
{
    iconv_t cd = iconv_open("GB18030", "UTF-8");
    std::string in = utf8, out(in.size() * 2, '\0');
    char *src = in.data(), *dst = out.data();
    size_t src_left = in.size(), dst_left = out.size();
    iconv(cd, &src, &src_left, &dst, &dst_left);
    iconv_close(cd);
    out.resize(out.size() - dst_left);
    return out;
}

struct Subject {
    const char *name;
    const char *charset;  // iconv's name
    int set;              // what lrcParse must detect
    std::string device_path;
    std::string bytes;
    int lines;  // timed lines the list keeps
};

std::vector<Subject> &subjects()
{
    static std::vector<Subject> s;
    return s;
}

void bench_parse(benchmark::State &state, const Subject *s)
{
    for (auto _ : state) {
        const int set = lrcParse(s->device_path.c_str());
        if (set != s->set || !get_lrc_list() || get_lrc_list()->count != s->lines) {
            state.SkipWithError("the file did not parse whole");
            break;
        }
        lrc_list_free();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s->bytes.size()));
}

// The decoding alone, as a floor for the parse: the file's bytes to UCS-2.
void bench_iconv(benchmark::State &state, const Subject *s)
{
    bench_iconv_decode(state, s->charset, s->bytes, s->bytes.size());
}

int last_time()
{
    const SequenceList *l = get_lrc_list();
    return static_cast<const LrcItem *>(l->items[l->count - 1])->time;
}

// One walk over the whole list: the second of the last line.
void bench_lookup_walk(benchmark::State &state)
{
    lrcParse(subjects()[0].device_path.c_str());
    const int t = last_time();
    for (auto _ : state)
        benchmark::DoNotOptimize(get_lyric_by_time(t));
    lrc_list_free();
}

void bench_binary_search(benchmark::State &state)
{
    lrcParse(subjects()[0].device_path.c_str());
    const SequenceList *l = get_lrc_list();
    std::vector<int> times;
    for (int i = 0; i < l->count; ++i)
        times.push_back(static_cast<const LrcItem *>(l->items[i])->time);
    const int t = last_time();
    lrc_list_free();
    for (auto _ : state)
        benchmark::DoNotOptimize(std::upper_bound(times.begin(), times.end(), t));
}

// The texts of a parse in file order against iconv's decoding of each line's
// text (the line without its tag and line end), unit for unit.
bool texts_match_iconv(const Subject &s, const std::string &utf8)
{
    if (lrcParse(s.device_path.c_str()) != s.set || !get_lrc_list())
        return false;
    const SequenceList *list = get_lrc_list();
    iconv_t cd = iconv_open("UCS-2LE", "UTF-8");
    bool same = true;
    size_t at = 0;
    for (int i = 0; i < list->count && same; ++i) {
        const size_t text = utf8.find(']', at) + 1, end = utf8.find("\r\n", at);
        std::string in = utf8.substr(text, end - text), out(in.size() * 2, '\0');
        char *src = in.data(), *dst = out.data();
        size_t src_left = in.size(), dst_left = out.size();
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        same = iconv(cd, &src, &src_left, &dst, &dst_left) != size_t(-1);
        out.resize(out.size() - dst_left);
        const uint16_t *ours = static_cast<const LrcItem *>(list->items[i])->text;
        for (size_t k = 0; same && k < out.size() / 2; ++k)
            same = ours[k] == (uint8_t(out[2 * k]) | uint8_t(out[2 * k + 1]) << 8);
        same = same && ours[out.size() / 2] == 0;
        at = end + 2;
    }
    iconv_close(cd);
    lrc_list_free();
    return same;
}

// Prints each parse beside its iconv floor, and the lookup beside the search.
class PairReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions, their median.
        for (const Run &r : runs)
            if (r.run_type != Run::RT_Aggregate || r.aggregate_name == "median")
                times_[r.run_name.str()] = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e9;
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-24s %12s %12s %8s  (goal: ratio within 1.5)\n", "subject", "lrcParse", "iconv", "ratio");
        for (const Subject &s : subjects()) {
            const double ours = times_[std::string("lrcParse/") + s.name];
            const double theirs = times_[std::string("iconv/") + s.name];
            std::printf("%-24s %9.3f ms %9.3f ms %8.1f\n", s.name, ours / 1e6, theirs / 1e6,
                        theirs > 0 ? ours / theirs : 0);
        }
        const double walk = times_["get_lyric_by_time/last"], search = times_["upper_bound/last"];
        std::printf("%-24s %9.3f us %9.3f us %8.1f  (walk vs binary search)\n", "lookup of the last line",
                    walk / 1e3, search / 1e3, search > 0 ? walk / search : 0);
    }

private:
    std::map<std::string, double> times_;  // ns per iteration
};

}  // namespace

int main(int argc, char **argv)
{
    // A board of the benchmark's own, with the player's code tables where
    // tunova reads them and the lyrics files beside a track.
    const fs::path board = fs::path(BENCH_WORK_DIR) / ("lyrics-board." + std::to_string(getpid()));
    const fs::path tables = board / "usr/local/apps/tunova/table";
    fs::create_directories(tables);
    fs::create_directories(board / "mnt/sd/music");
    for (const auto &entry : fs::directory_iterator(PLAYER_TABLE_DIR))
        fs::copy_file(entry.path(), tables / entry.path().filename(), fs::copy_options::overwrite_existing);
    setenv("VX31_BOARD", board.c_str(), 1);
    program_select(PROGRAM_TUNOVA);
    if (convert_init() != 1)
        return 1;

    const std::string rising = lines_in_time_order(Times::RISING);
    const std::string rising_1k = lines_in_time_order(Times::RISING, 1000);
    const std::string rising_10k = lines_in_time_order(Times::RISING, 10000);
    subjects() = {
        {"utf8", "UTF-8", CHAR_SET_UTF8, "/mnt/sd/music/utf8.lrc", rising, kLines},
        {"gb18030", "GB18030", CHAR_SET_GB18030, "/mnt/sd/music/gb18030.lrc", to_gb18030(rising), kLines},
        {"utf8_1k", "UTF-8", CHAR_SET_UTF8, "/mnt/sd/music/utf8_1k.lrc", rising_1k, 1000},
        {"gb18030_1k", "GB18030", CHAR_SET_GB18030, "/mnt/sd/music/gb18030_1k.lrc", to_gb18030(rising_1k), 1000},
        // The list keeps its first 2048 lines; the rest is read and dropped.
        {"utf8_10k", "UTF-8", CHAR_SET_UTF8, "/mnt/sd/music/utf8_10k.lrc", rising_10k, LRC_LIST_MAX},
        {"gb18030_10k", "GB18030", CHAR_SET_GB18030, "/mnt/sd/music/gb18030_10k.lrc", to_gb18030(rising_10k),
         LRC_LIST_MAX},
        {"utf8_falling_times", "UTF-8", CHAR_SET_UTF8, "/mnt/sd/music/falling.lrc",
         lines_in_time_order(Times::FALLING), kLines},
        {"utf8_tied_times", "UTF-8", CHAR_SET_UTF8, "/mnt/sd/music/tied.lrc", lines_in_time_order(Times::TIED),
         kLines},
    };
    // The rising files' texts, in GB18030 too, must come out as iconv reads them.
    const std::string *sources[] = {&rising, &rising, &rising_1k, &rising_1k, &rising_10k, &rising_10k};
    for (const Subject &s : subjects()) {
        std::ofstream(board.string() + s.device_path, std::ios::binary) << s.bytes;
        const size_t i = size_t(&s - &subjects()[0]);
        if (i < sizeof sources / sizeof sources[0] && !texts_match_iconv(s, *sources[i])) {
            std::fprintf(stderr, "%s: the texts differ from iconv's\n", s.name);
            return 1;
        }
        benchmark::RegisterBenchmark((std::string("lrcParse/") + s.name).c_str(), bench_parse, &s)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("iconv/") + s.name).c_str(), bench_iconv, &s)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("get_lyric_by_time/last", bench_lookup_walk)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("upper_bound/last", bench_binary_search)->Unit(benchmark::kMicrosecond);

    benchmark::Initialize(&argc, argv);
    PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    convert_uninit();
    fs::remove_all(board);
    return 0;
}
