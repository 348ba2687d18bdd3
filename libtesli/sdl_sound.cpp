// Music and sound effects through SDL_mixer.
#include "tesli/sdl_sound.h"

#include "rw_file.h"

TESLI_EXPORT int sdl_audio_init(void) { return Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 4096) < 0 ? -1 : 0; }

TESLI_EXPORT Mix_Music *sdl_load_music(char *music_name)
{
    // The type is told by the file's first bytes; the music closes the stream.
    SDL_RWops *file = tesli::open_regular_rw(music_name);
    return file ? Mix_LoadMUSType_RW(file, MUS_NONE, 1) : nullptr;
}

TESLI_EXPORT void sdl_free_music(Mix_Music *music)
{
    if (music)
        Mix_FreeMusic(music);
}

TESLI_EXPORT void sdl_play_music(Mix_Music *music, int loop) { Mix_PlayMusic(music, loop); }
TESLI_EXPORT void sdl_music_stop(void) { Mix_HaltMusic(); }
TESLI_EXPORT void sdl_music_pause(void) { Mix_PauseMusic(); }
TESLI_EXPORT void sdl_music_resume(void) { Mix_ResumeMusic(); }
TESLI_EXPORT int sdl_check_paused(void) { return Mix_PausedMusic(); }
TESLI_EXPORT int sdl_check_playing(void) { return Mix_PlayingMusic(); }

TESLI_EXPORT Mix_Chunk *sdl_load_chunk(char *music_name)
{
    // The loader frees the stream (its second argument).
    SDL_RWops *file = tesli::open_regular_rw(music_name);
    return file ? Mix_LoadWAV_RW(file, 1) : nullptr;
}

TESLI_EXPORT void sdl_free_chunk(Mix_Chunk *music)
{
    if (music)
        Mix_FreeChunk(music);
}

TESLI_EXPORT void sdl_play_chunk(Mix_Chunk *music, int loop) { Mix_PlayChannelTimed(-1, music, loop, -1); }
