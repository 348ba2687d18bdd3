// The two device writers against plain copies of the same bytes, in the same
// run: the updater's copy of a 128 MiB image onto the board's card against
// dd with the same 2 MiB blocks and a final sync, and flashput's pages per
// second into a board NAND partition against a page-by-page copy into the
// partition's data file.
#include "flashput.h"
#include "kernel_controls.h"
#include "mmc_write.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Lays out a board directory, warms the page cache, runs four benchmarks and prints a ratio for
// each pair. lay_out_board must come first, since the copies read the random image files it writes
// and the card file it sizes. The card pair moves the same 128 MiB to the same offset. The NAND
// pair moves the same 8 MiB, with erase_nand rebuilding the partition before each flashput pass.
// Reporter collects the median rates while the library runs, and summary divides ours by the
// peer's afterwards.
constexpr long MIB = 1 << 20;
constexpr long IMAGE_BYTES = 128 * MIB;
constexpr long CARD_BYTES = 320 * MIB;  // the configuration region at 172 MiB holds the image
const char *const CARD_IMAGE = "/mnt/memory/configfs.ext3";
// 0xAC00000 is 172 * 1048576, so the image ends at 300 MiB, inside the 320 MiB card. It also
// divides evenly by 2 MiB, which dd's seek needs.
constexpr long CARD_OFFSET = 0xAC00000;

constexpr long NAND_BYTES = 16 * MIB, NAND_IMAGE_BYTES = 8 * MIB;
constexpr long PAGE = 2048, OOB = 64;
const char *const NAND_IMAGE = "/mnt/memory/nand.img";

std::string host(const char *device_path) { return kc_path(device_path); }

// Replaces the file with `bytes` bytes, written in blocks of up to 1 MiB; zero bytes leaves an
// empty file. The last block may be short: the 524288 spare bytes of the NAND go out in one write
// of half a block.
bool write_file(const std::string &path, long bytes, unsigned char fill, bool random)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::vector<unsigned char> block(size_t(MIB), fill);
    // The xorshift state must not be zero, or every byte would come out zero. The fixed seed gives
    // the same image in every run.
    uint64_t x = 0x9E3779B97F4A7C15ull;
    bool ok = true;
    for (long done = 0; ok && done < bytes; done += MIB) {
        if (random)
            for (unsigned char &c : block) {
                x ^= x << 13, x ^= x >> 7, x ^= x << 17;
                c = (unsigned char)(x >> 24);
            }
        ok = fwrite(block.data(), 1, size_t(std::min(MIB, bytes - done)), f) == size_t(std::min(MIB, bytes - done));
    }
    // fclose comes first so that the file is closed even after a failed write; its result also
    // catches a failed flush of buffered data.
    return fclose(f) == 0 && ok;
}

bool lay_out_board()
{
    std::error_code error;
    for (const char *dir : {"/dev", "/board", "/mnt/memory", "/sys/class/mmc_host/mmc0/device"})
        if (!std::filesystem::create_directories(host(dir), error) && error)
            return false;
    FILE *state = fopen(host("/board/mmcblk0").c_str(), "w");
    if (!state)
        return false;
    fprintf(state, "size=%ld\n", CARD_BYTES);
    fclose(state);
    // The card file has to exist before truncate can stretch it to 320 MiB; the stretched part
    // reads as zeros.
    return write_file(host("/dev/mmcblk0"), 0, 0, false) && truncate(host("/dev/mmcblk0").c_str(), CARD_BYTES) == 0 &&
           write_file(host(CARD_IMAGE), IMAGE_BYTES, 0, true) && write_file(host(NAND_IMAGE), NAND_IMAGE_BYTES, 0, true);
}

void BM_updater_copy(benchmark::State &state)
{
    for (auto _ : state)
        if (write_mmcfs(CARD_IMAGE, int(CARD_OFFSET)) != 0)
            state.SkipWithError("write_mmcfs failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * IMAGE_BYTES);
}

std::string dd_command()
{
    // seek counts blocks of bs, so 172 MiB becomes 86. notrunc keeps the card file beyond the
    // image, and fsync puts the flush to storage inside the measured time.
    return "dd if='" + host(CARD_IMAGE) + "' of='" + host("/dev/mmcblk0") + "' bs=2M seek=" +
           std::to_string(CARD_OFFSET / (2 * MIB)) + " conv=notrunc,fsync status=none";
}

void BM_dd_copy(benchmark::State &state)
{
    std::string command = dd_command();
    for (auto _ : state)
        if (system(command.c_str()) != 0)
            state.SkipWithError("dd failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * IMAGE_BYTES);
}

// A freshly erased partition mtd0 with its tables, outside the timing.
bool erase_nand()
{
    FILE *state = fopen(host("/board/mtd0").c_str(), "w");
    if (!state)
        return false;
    // An erase block of 131072 bytes is 64 pages, so the partition has 128 blocks and 8192 pages.
    fprintf(state, "size=%ld\nerasesize=131072\nwritesize=%ld\noobsize=%ld\n", NAND_BYTES, PAGE, OOB);
    fclose(state);
    // board_log appends, so without this the log would grow from pass to pass.
    unlink(host("/board/mtd.log").c_str());
    // Erased flash reads as 0xFF, in the data and in the 64 spare bytes per page. The last table
    // has one zero byte per page, 8192 in all.
    return write_file(host("/dev/mtd0"), NAND_BYTES, 0xFF, false) &&
           write_file(host("/board/mtd0.oob"), NAND_BYTES / PAGE * OOB, 0xFF, false) &&
           write_file(host("/board/mtd0.written"), NAND_BYTES / PAGE, 0, false);
}

void BM_flashput(benchmark::State &state)
{
    char arg0[] = "flashput", quiet_arg[] = "-q", device[] = "/dev/mtd0", image[] = "/mnt/memory/nand.img";
    for (auto _ : state) {
        state.PauseTiming();
        if (!erase_nand())
            state.SkipWithError("cannot erase the partition");
        state.ResumeTiming();
        char *argv[] = {arg0, quiet_arg, device, image, nullptr};
        if (flashput_main(4, argv) != 0)
            state.SkipWithError("flashput failed");
    }
    // One pass writes 4096 pages; kIsRate divides the total by the measured time, which leaves out
    // the paused erase.
    state.counters["pages_per_second"] =
        benchmark::Counter(double(state.iterations()) * double(NAND_IMAGE_BYTES / PAGE), benchmark::Counter::kIsRate);
}

void BM_plain_page_copy(benchmark::State &state)
{
    std::vector<unsigned char> page(PAGE);
    for (auto _ : state) {
        // Opened without O_TRUNC, the partition file keeps its 16 MiB while the first half is
        // overwritten.
        int in = open(host(NAND_IMAGE).c_str(), O_RDONLY), out = open(host("/dev/mtd0").c_str(), O_WRONLY);
        for (long at = 0; at < NAND_IMAGE_BYTES; at += PAGE)
            if (read(in, page.data(), size_t(PAGE)) != PAGE || pwrite(out, page.data(), size_t(PAGE), at) != PAGE)
                state.SkipWithError("copy failed");
        close(in);
        close(out);
    }
    state.counters["pages_per_second"] =
        benchmark::Counter(double(state.iterations()) * double(NAND_IMAGE_BYTES / PAGE), benchmark::Counter::kIsRate);
}

// The repetitions produce the median that Reporter looks for. Real time matters because dd works
// in a child process, whose CPU time is not this process's.
BENCHMARK(BM_updater_copy)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_dd_copy)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_flashput)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_plain_page_copy)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)->UseRealTime();

// Keeps each benchmark's median rate for the summary.
class Reporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> rate;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            // The single repetitions and the other aggregates also arrive here and are passed
            // over. The key is the bare function name, without the suffixes for iterations and
            // repeats, so that summary can look it up.
            bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            for (const char *name : {"bytes_per_second", "pages_per_second"}) {
                auto it = r.counters.find(name);
                if (!r.error_occurred && median && it != r.counters.end())
                    rate[r.run_name.function_name] = it->second.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// Prints nothing when either rate is absent, as when a filter left out one of the pair. A ratio
// above 1 means ours is faster; scale changes the printed rates but not the ratio.
void summary(const Reporter &r, const char *ours, const char *peer, const char *unit, double scale)
{
    auto a = r.rate.find(ours), b = r.rate.find(peer);
    if (a == r.rate.end() || b == r.rate.end())
        return;
    printf("%-16s %9.0f %s   %-18s %9.0f %s   ratio %.2f\n", ours, a->second / scale, unit, peer, b->second / scale,
           unit, a->second / b->second);
}

}  // namespace

int main(int argc, char **argv)
{
    // board_root reads this variable on every call, so it has to be set before the first path is
    // resolved.
    setenv("VX31_BOARD", BENCH_WRITERS_DIR, 1);
    if (!lay_out_board()) {
        fprintf(stderr, "cannot lay out the bench board at %s\n", BENCH_WRITERS_DIR);
        return 1;
    }
    // One untimed copy each first, so that neither pays for bringing the
    // image and the card into the page cache.
    if (write_mmcfs(CARD_IMAGE, int(CARD_OFFSET)) != 0 || system(dd_command().c_str()) != 0) {
        fprintf(stderr, "the first copies failed\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    summary(reporter, "BM_updater_copy", "BM_dd_copy", "MB/s", 1e6);
    summary(reporter, "BM_flashput", "BM_plain_page_copy", "pages/s", 1);
    benchmark::Shutdown();
    return 0;
}
