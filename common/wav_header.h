// The 44-byte header of a PCM WAV file: the RIFF chunk, a 16-byte "fmt "
// chunk and the size of the "data" chunk that follows it, little-endian.
// The recorder's recordings, the board's station sounds and the tests' sample
// sounds all start with it. A record layout with nothing below it, in the
// header alone, as kernel_records.h is: the board's side of the kernel
// controls, beneath the device services, writes it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr size_t WAV_HEADER_SIZE = 44;

// The header of `data_bytes` bytes of samples of `bits` bits, `channels`
// channels, `rate` frames a second.
inline void pcm_wav_header(unsigned char header[WAV_HEADER_SIZE], unsigned channels, uint32_t rate, unsigned bits,
                           uint32_t data_bytes)
{
    auto put = [header](size_t at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            header[at + size_t(i)] = uint8_t(value >> (8 * i));
    };
    const uint32_t frame_bytes = channels * bits / 8;
    std::memcpy(header, "RIFF", 4);
    put(4, 36 + data_bytes, 4);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    put(16, 16, 4);
    put(20, 1, 2);  // PCM
    put(22, channels, 2);
    put(24, rate, 4);
    put(28, rate * frame_bytes, 4);
    put(32, frame_bytes, 2);
    put(34, bits, 2);
    std::memcpy(header + 36, "data", 4);
    put(40, data_bytes, 4);
}
