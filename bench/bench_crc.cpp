// check_file_crc against zlib's crc32 over the same 64 MiB file, read the same
// way (4096-byte blocks), and calc_crc32 against crc32 on the same buffer.
#include "crc.h"
#include "kernel_controls.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The size of the whole file: 67108860 bytes of content and a 4-byte seal.
constexpr size_t FILE_BYTES = size_t(64) << 20;
constexpr size_t BLOCK = 4096;
// Resolved by the kernel controls under the bench folder (see main).
const char *const FILE_PATH = "/crc-64MiB.bin";

// Ours is zlib's CRC-32 without its initial and final inversion.
uint32_t zlib_as_ours(uint32_t crc, const unsigned char *p, size_t n)
{
    // zlib inverts the value on entry and on return; the two `~` cancel both, leaving the bare
    // register. The result can thus be passed in again to continue over the next block. From 0, a
    // single zero byte gives 0.
    return ~uint32_t(crc32(~crc, p, uInt(n)));
}

// Made on the first call and kept. main calls it before the benchmarks, so its making is never
// timed.
std::vector<unsigned char> &content()
{
    static std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> b(FILE_BYTES - 4);
        uint64_t x = 0x9E3779B97F4A7C15ull;
        for (unsigned char &c : b) {
            // A xorshift step: from a seed other than 0 the state never becomes 0, and the fixed
            // seed gives the same bytes in each run.
            x ^= x << 13, x ^= x >> 7, x ^= x << 17;
            c = (unsigned char)(x >> 24);
        }
        return b;
    }();
    return bytes;
}

// The content sealed with zlib's value, so that check_file_crc passes only
// when both agree.
bool write_file()
{
    const std::vector<unsigned char> &c = content();
    uint32_t crc = zlib_as_ours(0, c.data(), c.size());
    // Lowest byte first, the order in which this CRC takes bytes in. Each seal byte cancels the
    // low byte of the register, so the CRC over content and seal ends at 0: 0x12345678 is stored
    // as 78 56 34 12.
    unsigned char seal[4] = {(unsigned char)crc, (unsigned char)(crc >> 8), (unsigned char)(crc >> 16),
                             (unsigned char)(crc >> 24)};
    FILE *f = fopen(kc_path(FILE_PATH).c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(c.data(), 1, c.size(), f) == c.size() && fwrite(seal, 1, 4, f) == 4;
    // `fclose` stands first so that the file is closed even after a short write, and a failed
    // final flush counts as a failure too.
    return fclose(f) == 0 && ok;
}

uint32_t zlib_file_crc(const char *path)
{
    FILE *f = kc_fopen(path, "rb");
    if (!f)
        return 1;
    // Returns 1 above because 0 means a sealed file that checks out, so a file that does not open
    // cannot pass.
    static unsigned char buf[BLOCK];
    uint32_t crc = 0;
    size_t got;
    // A short read ends the loop. 64 MiB is exactly 16384 blocks, so one last read returns 0 bytes
    // and leaves the CRC as it was.
    do {
        got = fread(buf, 1, BLOCK, f);
        crc = zlib_as_ours(crc, buf, got);
    } while (got == BLOCK);
    fclose(f);
    return crc;
}

void BM_check_file_crc(benchmark::State &state)
{
    for (auto _ : state)
        if (check_file_crc(FILE_PATH) != 1)
            state.SkipWithError("check_file_crc failed: our CRC differs from zlib's");
    // The seal is read and summed as well, so the full file size counts.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FILE_BYTES));
}

void BM_zlib_file_crc(benchmark::State &state)
{
    // The file ends with its own CRC, hence the expected 0.
    for (auto _ : state)
        if (zlib_file_crc(FILE_PATH) != 0)
            state.SkipWithError("zlib crc32 over the sealed file is not 0");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FILE_BYTES));
}

void BM_calc_crc32(benchmark::State &state)
{
    // Fetched outside the timed loop. The rate below uses the content's size, four bytes less than
    // the file's.
    const std::vector<unsigned char> &c = content();
    for (auto _ : state)
        benchmark::DoNotOptimize(calc_crc32(0, c.data(), int(c.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c.size()));
}

void BM_zlib_crc32(benchmark::State &state)
{
    const std::vector<unsigned char> &c = content();
    for (auto _ : state)
        benchmark::DoNotOptimize(zlib_as_ours(0, c.data(), c.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c.size()));
}

// The repetitions make the library report aggregates, among them the median that Reporter keeps.
BENCHMARK(BM_check_file_crc)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(5);
BENCHMARK(BM_zlib_file_crc)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(5);
BENCHMARK(BM_calc_crc32)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(5);
BENCHMARK(BM_zlib_crc32)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(5);

// Keeps each benchmark's median throughput for the summary.
class Reporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> bytes_per_second;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            auto it = r.counters.find("bytes_per_second");
            bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            // The full run name also carries the minimum time and the repetitions, so the bare
            // function name is the key that `summary` can look up. Failed runs are left out.
            if (!r.error_occurred && median && it != r.counters.end())
                bytes_per_second[r.run_name.function_name] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void summary(const Reporter &r, const char *ours, const char *zlib)
{
    auto a = r.bytes_per_second.find(ours), b = r.bytes_per_second.find(zlib);
    // Prints nothing when either side has no median, for example when a filter left it out.
    if (a == r.bytes_per_second.end() || b == r.bytes_per_second.end())
        return;
    printf("%-18s %8.0f MB/s   %-18s %8.0f MB/s   ratio %.2f\n", ours, a->second / 1e6, zlib, b->second / 1e6,
           a->second / b->second);
}

}  // namespace

int main(int argc, char **argv)
{
    // Must precede the first `kc_path`, which resolves the file under this folder.
    setenv("VX31_BOARD", BENCH_CRC_DIR, 1);
    struct stat st;
    // An existing file is reused on its size alone. One of the right size with other bytes is not
    // rewritten and fails the check below, so delete it after changing `content`.
    if ((stat(kc_path(FILE_PATH).c_str(), &st) != 0 || size_t(st.st_size) != FILE_BYTES) && !write_file()) {
        fprintf(stderr, "cannot write %s\n", kc_path(FILE_PATH).c_str());
        return 1;
    }
    const std::vector<unsigned char> &c = content();
    uint32_t ours = calc_crc32(0, c.data(), int(c.size()));
    uint32_t zlib = zlib_as_ours(0, c.data(), c.size());
    crc_deinit();
    printf("CRC of the 64 MiB content: ours %08X, zlib %08X%s\n", ours, zlib, ours == zlib ? "" : "  DIFFER");
    // Speeds are measured only once both CRCs agree on the buffer and the sealed file passes.
    if (ours != zlib || check_file_crc(FILE_PATH) != 1)
        return 1;

    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    summary(reporter, "BM_check_file_crc", "BM_zlib_file_crc");
    summary(reporter, "BM_calc_crc32", "BM_zlib_crc32");
    benchmark::Shutdown();
    return 0;
}
