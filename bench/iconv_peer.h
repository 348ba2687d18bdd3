// The C library's iconv decoding the same bytes to UCS-2: the peer that the
// text decoders are measured against.
#pragma once

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <string>
#include <vector>

inline void bench_iconv_decode(benchmark::State &state, const char *charset, std::string src, size_t units)
{
    iconv_t cd = iconv_open("UCS-2LE", charset);
    std::vector<char> dest(2 * (units + 1));
    for (auto _ : state) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char *in = src.data(), *out = dest.data();
        size_t in_left = src.size(), out_left = dest.size();
        if (iconv(cd, &in, &in_left, &out, &out_left) == static_cast<size_t>(-1)) {
            state.SkipWithError("iconv failed");
            break;
        }
        benchmark::DoNotOptimize(out);
    }
    iconv_close(cd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * src.size()));
}
