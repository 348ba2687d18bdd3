// The key-click sounds, apart from the screen kits so that a program without
// them does not link SDL_mixer.
#include "sound_screen.h"

#include "program.h"
#include "settings.h"

#include <cstdio>

Mix_Chunk *sound_effects[SOUND_EFFECT_COUNT] = {};

namespace {

const char *const SOUND_FILES[SOUND_EFFECT_COUNT] = {nullptr, "2.wav", "3.wav", "4.wav", nullptr, nullptr};

// Whether sound_init opened the audio device. SDL_mixer must not be halted or
// closed otherwise: after an earlier open and close it keeps its channel
// count but not its channels.
bool audio_opened = false;

Mix_Chunk *load_sound(const char *path)
{
    SDL_RWops *rw = open_resource_file(path);
    return rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
}

void reset_for_program()
{
    for (Mix_Chunk *&chunk : sound_effects)
        chunk = nullptr;
}

const ProgramReset reset{reset_for_program};

}  // namespace

int sound_file_path(char *path, size_t size, const char *dir, int index)
{
    if (size == 0)
        return -1;
    path[0] = '\0';
    if (index < 0 || index >= SOUND_EFFECT_COUNT || !SOUND_FILES[index])
        return -1;
    int n = snprintf(path, size, "%s%s", dir, SOUND_FILES[index]);
    // A cut path would name another file: none at all is safer.
    if (n < 0 || static_cast<size_t>(n) >= size) {
        path[0] = '\0';
        return -1;
    }
    return 0;
}

void sound_init()
{
    audio_opened = Mix_OpenAudio(program_policy().key_sound_rate, AUDIO_S16LSB, 2, 1024) == 0;
    if (!audio_opened)
        printf("Can't initialize Sounds.");
    puts("Sound Init Ok");
    for (int i = 1; i <= 3; i++) {
        char path[SOUND_PATH_SIZE];
        if (sound_file_path(path, sizeof path, get_sys_sound_dir(), i) == 0)
            sound_effects[i] = load_sound(path);
    }
}

void sound_out(int index)
{
    Mix_Chunk *chunk = index >= 0 && index < SOUND_EFFECT_COUNT ? sound_effects[index] : nullptr;
    if (!chunk) {
        puts("sound effect is NULL!");
        return;
    }
    Mix_PlayChannelTimed(-1, chunk, 0, -1);
}

void sound_deinit()
{
    printf("De-initializing");
    if (audio_opened)
        Mix_HaltChannel(-1);
    for (Mix_Chunk *&chunk : sound_effects) {
        if (chunk)
            Mix_FreeChunk(chunk);
        chunk = nullptr;
    }
    if (audio_opened)
        Mix_CloseAudio();
    audio_opened = false;
}
