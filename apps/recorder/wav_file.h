// The recorder's WAV files: a 44-byte header for 16-bit stereo PCM at
// 44100 Hz, then the samples as the sound device gave them. The header's two
// sizes are written as 0 when the file is made and rewritten at every
// checkpoint and when it is finished, so that what the storage holds after a
// crash or a power cut is a WAV file of the samples up to the last
// checkpoint.
#pragma once

#include "wav_header.h"

#include <cstddef>
#include <cstdint>
constexpr uint32_t WAV_FRAME_BYTES = 4;  // one sample of each channel

// The header for `data_bytes` bytes of samples.
void wav_header(unsigned char header[WAV_HEADER_SIZE], uint32_t data_bytes);

struct WavFile {
    int fd = -1;
    uint32_t data_bytes = 0;  // sample bytes that reached the file
};

// Creates a new file (never one that exists), writes the provisional header
// and syncs the file and its folder, so that the name holds a WAV file on the
// storage. 0, or -1 with errno (nothing is left behind).
int wav_create(WavFile *wav, const char *path);
// Appends samples. False when they did not all reach the file; what did is
// counted.
bool wav_append(WavFile *wav, const void *samples, size_t size);
// Makes the whole frames written so far durable and the header tell them:
// the samples are synced first, then the header is rewritten and synced, so
// that whatever reaches the storage, its header never counts a sample that
// did not. 0, or -1 with errno (the file stays open).
int wav_checkpoint(WavFile *wav);
// Cuts the samples to whole frames, makes them and the header durable as a
// checkpoint does and closes the file. 0, or -1 with errno (the file is
// closed all the same).
int wav_finish(WavFile *wav);
