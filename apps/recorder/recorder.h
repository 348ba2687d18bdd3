// The voice recorder: records the microphone into numbered WAV files in
// /mnt/memory/record, one file per recording. One page shows the target
// file, the elapsed and the total time and a progress knob; the select key
// starts and stops a recording, the back key leaves.
#pragma once

#include <SDL.h>

#include <cstddef>

// The capture device while a recording runs, else -1.
extern int audio_fd;
// Bytes of samples per second; set again at the start of every recording.
extern int RECORD_BYTES_PER_SEC;

constexpr int RECORD_LIMIT_BYTES = 52428800;
// A recording ends by itself when this many whole seconds are reached.
constexpr int RECORD_LIMIT_SECONDS = 298;
constexpr size_t RECORD_NAME_SIZE = 512;
constexpr int RECORD_BLOCK = 4096;

// SDL, SDL_ttf and the font, and a video mode of the framebuffer's size.
// 0, or -1. Without /dev/fb0 the program ends with status 1.
int init_video();
// The seven pictures of ./res/; 0, or -1 at the first that fails.
int load_images();
// The lowest numbered name of the record folder that no file has.
// 0, or -1 when every number is taken (the buffer is then empty).
int find_record_name(char *buffer);
void draw_record_screen(int elapsed, int total, const char *path, bool recording);
// /dev/dsp for 16-bit stereo at 44100 Hz and the microphone level. 0, or -1
// (the device closed again).
int open_audio_dev();
void set_alt_switch();
// One recording into `path`: 1 when it ended and the program stays, -1 when
// the program is to leave. Given `next` (RECORD_NAME_SIZE characters), a
// recording that ends with the program staying puts the next free name there
// (empty when none) and draws the idle page for it before the file is
// finished, so that the stop key never waits for the disk.
int record_wav(const char *path, char *next = nullptr);
void flush_block_cache();
// Frees the pictures and the font and ends SDL_ttf and SDL.
void recorder_deinit();

// The whole program; its exit status.
int recorder_main();
