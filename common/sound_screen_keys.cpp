// The key-click sounds, apart from the screen kits so that a program without
// them does not link SDL_mixer.
#include "sound_screen.h"

#include "event_poll.h"
#include "program.h"
#include "settings.h"

#include <cstdio>

Mix_Chunk *sound_effects[SOUND_EFFECT_COUNT] = {};

namespace {

const char *const SOUND_FILES[SOUND_EFFECT_COUNT] = {nullptr, "2.wav", "3.wav", "4.wav", nullptr, nullptr};

// Whether the audio device is open now. SDL_mixer must not be halted or
// closed otherwise: after an earlier open and close it keeps its channel
// count but not its channels.
bool audio_opened = false;

// Whether sound_init opened it: the chunks are then in the device's format.
bool audio_usable = false;
int opened_rate = 0;
Uint16 opened_format = 0;
int opened_channels = 0;

// SDL 1.2's audio thread feeds the open device silence between the clicks
// (pausing does not stop it), waking the program dozens of times a second.
// So the device is let go once the clicks have died away for this long,
// while the program waits for keys, and opened again for the next click.
Uint32 release_delay_ms = 1000;

void open_audio()
{
    audio_opened = Mix_OpenAudio(program_policy().key_sound_rate, AUDIO_S16LSB, 2, 1024) == 0;
}

void release_when_quiet();

void release_later(Uint32 after_ms)
{
    event_poll_when_idle(SDL_GetTicks() + after_ms, release_when_quiet);
}

void release_when_quiet()
{
    if (!audio_opened)
        return;
    if (Mix_Playing(-1) > 0) {
        release_later(release_delay_ms);
        return;
    }
    Mix_CloseAudio();
    audio_opened = false;
}

// Opens the device again for a click. The chunks were converted for the
// first opening; a device that now opens otherwise cannot play them.
bool reopen_audio()
{
    open_audio();
    if (!audio_opened)
        return false;
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&rate, &format, &channels) == 1 && rate == opened_rate && format == opened_format &&
        channels == opened_channels)
        return true;
    Mix_CloseAudio();
    audio_opened = false;
    return false;
}

// The time the chunk plays for, in ms.
Uint32 play_time_ms(const Mix_Chunk *chunk)
{
    const Uint32 frame_bytes = Uint32(opened_channels) * ((opened_format & 0xFF) / 8);
    if (frame_bytes == 0 || opened_rate <= 0)
        return 0;
    return Uint32(uint64_t(chunk->alen) / frame_bytes * 1000 / Uint32(opened_rate));
}

Mix_Chunk *load_sound(const char *path)
{
    SDL_RWops *rw = open_resource_file(path);
    return rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
}

void reset_for_program()
{
    for (Mix_Chunk *&chunk : sound_effects)
        chunk = nullptr;
    release_delay_ms = 1000;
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
    open_audio();
    audio_usable = audio_opened && Mix_QuerySpec(&opened_rate, &opened_format, &opened_channels) == 1;
    if (!audio_opened)
        printf("Can't initialize Sounds.");
    puts("Sound Init Ok");
    for (int i = 1; i <= 3; i++) {
        char path[SOUND_PATH_SIZE];
        if (sound_file_path(path, sizeof path, get_sys_sound_dir(), i) == 0)
            sound_effects[i] = load_sound(path);
    }
    if (audio_opened)
        release_later(release_delay_ms);
}

void sound_out(int index)
{
    Mix_Chunk *chunk = index >= 0 && index < SOUND_EFFECT_COUNT ? sound_effects[index] : nullptr;
    if (!chunk) {
        puts("sound effect is NULL!");
        return;
    }
    // A device that will not open again leaves the click silent, as a
    // missing device does.
    if (!audio_opened && (!audio_usable || !reopen_audio()))
        return;
    Mix_PlayChannelTimed(-1, chunk, 0, -1);
    release_later(play_time_ms(chunk) + release_delay_ms);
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
    audio_opened = audio_usable = false;
    event_poll_when_idle(0, nullptr);
}

void sound_set_release_delay(Uint32 ms)
{
    release_delay_ms = ms;
}
