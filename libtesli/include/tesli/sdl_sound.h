/* Music and sound effects through SDL_mixer. */
#ifndef TESLI_SDL_SOUND_H
#define TESLI_SDL_SOUND_H

#include <SDL/SDL_mixer.h>

#include "tesli/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 22050 Hz, signed 16-bit little-endian, stereo, 4096-sample chunks: 0, or -1. */
TESLI_EXPORT int sdl_audio_init(void);
TESLI_EXPORT Mix_Music *sdl_load_music(char *music_name);
TESLI_EXPORT void sdl_free_music(Mix_Music *music);
TESLI_EXPORT void sdl_play_music(Mix_Music *music, int loop);
TESLI_EXPORT void sdl_music_stop(void);
TESLI_EXPORT void sdl_music_pause(void);
TESLI_EXPORT void sdl_music_resume(void);
TESLI_EXPORT int sdl_check_paused(void);
TESLI_EXPORT int sdl_check_playing(void);
TESLI_EXPORT Mix_Chunk *sdl_load_chunk(char *music_name);
TESLI_EXPORT void sdl_free_chunk(Mix_Chunk *music);
/* On the first free channel, `loop` extra times. */
TESLI_EXPORT void sdl_play_chunk(Mix_Chunk *music, int loop);

#ifdef __cplusplus
}
#endif

#endif
